// Once warmed up, a solver step (with a point body or a real physics body among many solid
// colliders), a cursor change within the spare particles and a tube rebuild allocate nothing. Counted through a replaced global operator new.
#include <cstdlib>
#include <new>

#include "support/AllocationCounter.h"

#include "RopeWorld.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/CapsuleCollider.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/RigidBody.h"
#include "engine/rope/RopeTube.h"

namespace {
tr::AllocationWindow allocations;
}  // namespace


namespace ropetest {
namespace {

TEST(RopeAllocations, WarmStepCursorAndTubeAllocateNothing) {
    RopeWorld w;
    auto body = w.MakeBody({0.f, 0.f, 4.f});
    auto* box = w.Anchor({1.f, 0.5f, 2.f});
    box->shape = lumo::ShapeKind::BOX;
    lumo::Rope* rope = w.Tether(body.collider, w.Anchor({0.f, 0.5f, 0.f}));
    auto* tube = rope->GetSceneObject().AddComponent<lumo::RopeTube>();
    auto* cursor = rope->GetSceneObject().Find<lumo::RopeCursor>();
    body.driver->target = {2.f, 0.f, 3.f};
    w.Run(0.5f);
    cursor->ChangeLength(6.f);
    cursor->ChangeLength(4.f);
    tube->Rebuild();
    w.solver->Step(0.02f);

    allocations.Reset();
    allocations.Start();
    for (int i = 0; i < 50; ++i) {
        w.solver->Step(0.02f);
        cursor->ChangeLength(4.f + 0.02f * static_cast<float>(i % 10));
        tube->Rebuild();
    }
    allocations.Stop();
    EXPECT_EQ(allocations.Total(), 0);
    EXPECT_TRUE(RopeWorld::AllFinite(*rope));
}

TEST(RopeAllocations, ARopeThatOutgrewItsSparesStepsWithoutAllocating) {
    // Growing past the pool may allocate; the steps after it, on a rope longer than the one
    // the working arrays were first sized for, must not. (In a race the first step after a
    // growth comes in the next frame, which may well be a steady one.)
    RopeWorld w;
    lumo::Rope* rope = w.Tether(w.Anchor({0.f, 0.5f, 2.f}), w.Anchor({0.f, 0.5f, 0.f}));
    auto* cursor = rope->GetSceneObject().Find<lumo::RopeCursor>();
    w.Run(0.2f);
    const int held = rope->ParticleCount() + rope->SpareCount();
    cursor->ChangeLength(0.2f * static_cast<float>(held + 20));
    ASSERT_GT(rope->ParticleCount(), held);

    allocations.Reset();
    allocations.Start();
    for (int i = 0; i < 20; ++i) {
        w.solver->Step(0.02f);
        cursor->ChangeLength(0.2f * static_cast<float>(held + 20 - i % 5));
    }
    allocations.Stop();
    EXPECT_EQ(allocations.Total(), 0);
    EXPECT_TRUE(RopeWorld::AllFinite(*rope));
}

TEST(RopeAllocations, StepWithARealPhysicsBodyAndManySolidsAllocatesNothing) {
    RopeWorld w;
    engine::PhysicsWorld physics(w.scene);
    // More solid colliders along the cable than the solver's buffers start with (they grow
    // while warming up, never after), in two rows the cable lies between, clear of the racer.
    for (int i = 0; i < 100; ++i) {
        auto* post = w.scene.CreateObject("Post");
        post->GetTransform().SetPosition({i % 2 ? 0.2f : -0.2f, 0.25f, 0.5f + 0.025f * static_cast<float>(i)});
        post->AddComponent<engine::BoxCollider>()->size = Vector3(0.1f, 0.5f, 0.02f);
    }
    auto* racerObj = w.scene.CreateObject("Racer");
    racerObj->GetTransform().SetPosition({0.f, 0.f, 6.f});
    racerObj->AddComponent<engine::RigidBody>()->fixedRotation = true;
    racerObj->AddComponent<engine::CapsuleCollider>();
    auto* body = racerObj->AddComponent<lumo::RigidBodyWrapper>();
    auto* racer = racerObj->AddComponent<lumo::ColliderWrapper>();
    racer->filter = lumo::MakeFilter(2, 0xFFFE);
    lumo::Rope* rope = w.Tether(racer, w.Anchor({0.f, 0.5f, 0.f}));
    rope->GetSceneObject().Find<lumo::RopeCursor>()->ChangeLength(4.f);  // taut: pulls the body
    w.Run(0.2f);

    allocations.Reset();
    for (int i = 0; i < 30; ++i) {
        body->AddVelocityChange(Vector3(0.f, 0.f, 10.f) - body->Velocity(), Vector3(0.f));
        physics.OnPhysicsStep(0.02f);  // not counted: the physics world is not ours to measure
        allocations.Start();
        w.solver->Step(0.02f);         // moves the body back and syncs the world
        allocations.Stop();
    }
    EXPECT_EQ(allocations.Total(), 0);
    EXPECT_EQ(w.solver->CandidateCount(*rope), 101u);  // the posts and the racer's own wrapper
    EXPECT_LT(glm::length(body->Position() - Vector3(0.f, 0.5f, 0.f)), 4.f * (1.f + rope->MaxStretch()) + 0.01f);
}

}  // namespace
}  // namespace ropetest
