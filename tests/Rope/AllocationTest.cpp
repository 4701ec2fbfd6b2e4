// A running Verlet rope allocates nothing per frame: snapshot (with the physics layer's query
// too), sub-steps and render hand-over reuse what creation made. Counted through a replaced global operator new.
#include <gtest/gtest.h>

#include <cstdlib>
#include <new>

#include "support/AllocationCounter.h"

#include "Rope/PhysicsOverlap.h"
#include "Rope/Rope.h"
#include "engine/core/Scene.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/PhysicsWorld.h"

namespace {
tr::AllocationWindow allocations;
}  // namespace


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
    allocations.Reset();
    allocations.Start();
    for (int i = 0; i < 30; ++i) scene.Frame(1.f / 60.f);
    allocations.Stop();
    EXPECT_EQ(allocations.Total(), 0);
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
    allocations.Reset();
    allocations.Start();
    for (int i = 0; i < 30; ++i) rope->SnapshotCollisions();
    allocations.Stop();
    EXPECT_EQ(allocations.Total(), 0);
    EXPECT_EQ(rope->CollisionCount(), 1);
}

}  // namespace
