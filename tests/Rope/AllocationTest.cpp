// A running Verlet rope allocates nothing per frame: snapshot (with the physics layer's query
// too), sub-steps and render hand-over reuse what creation made. Counted through a replaced global operator new.
#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <new>

#include "Rope/PhysicsOverlap.h"
#include "Rope/Rope.h"
#include "engine/core/Scene.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/PhysicsWorld.h"

namespace {
std::atomic<long> g_allocations{0};
std::atomic<bool> g_counting{false};
}  // namespace

// The replaced pair is malloc/free underneath; tell the compiler that is intended.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
void* operator new(std::size_t size) {
    if (g_counting.load(std::memory_order_relaxed)) g_allocations.fetch_add(1, std::memory_order_relaxed);
    if (void* p = std::malloc(size ? size : 1)) return p;
    throw std::bad_alloc();
}
void operator delete(void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
#pragma GCC diagnostic pop

namespace {

TEST(VerletRopeAllocations, SteadyFramesAllocateNothing) {
    engine::Scene scene;
    auto* obj = scene.CreateObject("Rope");
    obj->SetActive(false);
    obj->GetTransform().SetPosition({0.f, 5.f, 0.f});
    auto* rope = obj->AddComponent<Rope::Rope>();
    rope->totalNodes = 60;
    rope->iterations = 10;
    rope->SetOverlapQuery([](const engine::Vector3& c, float, Rope::OverlapHit* out, int) {
        out[0] = Rope::OverlapHit{static_cast<int>(c.y * 4.f), true, {}, {1.f, 1.f, 1.f}, engine::Matrix4(1.f)};
        return 1;
    });
    obj->SetActive(true);
    for (int i = 0; i < 5; ++i) scene.Frame(1.f / 60.f);
    g_allocations = 0;
    g_counting = true;
    for (int i = 0; i < 30; ++i) scene.Frame(1.f / 60.f);
    g_counting = false;
    EXPECT_EQ(g_allocations.load(), 0);
    EXPECT_GT(rope->CollisionCount(), 0);
}

TEST(VerletRopeAllocations, PhysicsQuerySnapshotAllocatesNothing) {
    engine::Scene scene;
    engine::PhysicsWorld physics(scene);
    auto* floor = scene.CreateObject("Floor");
    floor->GetTransform().SetPosition({0.f, 4.f, 0.f});
    floor->AddComponent<engine::BoxCollider>()->size = {10.f, 2.f, 10.f};
    auto* obj = scene.CreateObject("Rope");
    obj->SetActive(false);
    obj->GetTransform().SetPosition({0.f, 5.f, 0.f});
    auto* rope = obj->AddComponent<Rope::Rope>();
    rope->totalNodes = 60;
    rope->SetOverlapQuery(&Rope::PhysicsOverlapQuery);
    obj->SetActive(true);
    rope->SnapshotCollisions();
    g_allocations = 0;
    g_counting = true;
    for (int i = 0; i < 30; ++i) rope->SnapshotCollisions();
    g_counting = false;
    EXPECT_EQ(g_allocations.load(), 0);
    EXPECT_EQ(rope->CollisionCount(), 1);
}

}  // namespace
