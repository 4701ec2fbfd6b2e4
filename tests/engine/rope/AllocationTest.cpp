// Once warmed up, a solver step, a cursor change within the spare particles and a tube rebuild
// allocate nothing. Counted through a replaced global operator new.
#include <atomic>
#include <cstdlib>
#include <new>

#include "RopeWorld.h"
#include "engine/rope/RopeTube.h"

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

namespace ropetest {
namespace {

TEST(RopeAllocations, WarmStepCursorAndTubeAllocateNothing) {
    RopeWorld w;
    auto body = w.MakeBody({0.f, 0.f, 4.f});
    auto* socket = w.Anchor({0.f, 0.5f, 0.f});
    auto* box = w.Anchor({1.f, 0.5f, 2.f});
    box->shape = lumo::ShapeKind::BOX;
    lumo::Rope* rope = w.Line({0.f, 0.f, 4.f}, {0.f, 0.5f, 0.f});
    RopeWorld::PinEnds(*rope, body.collider, socket);
    auto* tube = rope->GetSceneObject().AddComponent<lumo::RopeTube>();
    auto* cursor = rope->GetSceneObject().GetComponent<lumo::RopeCursor>();
    body.driver->target = {2.f, 0.f, 3.f};
    w.Run(0.5f);
    cursor->ChangeLength(6.f);
    cursor->ChangeLength(4.f);
    tube->Rebuild();
    w.solver->Step(0.02f);

    g_allocations = 0;
    g_counting = true;
    for (int i = 0; i < 50; ++i) {
        w.solver->Step(0.02f);
        cursor->ChangeLength(4.f + 0.02f * static_cast<float>(i % 10));
        tube->Rebuild();
    }
    g_counting = false;
    EXPECT_EQ(g_allocations.load(), 0);
    EXPECT_TRUE(RopeWorld::AllFinite(*rope));
}

}  // namespace
}  // namespace ropetest
