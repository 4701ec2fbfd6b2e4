// The walker: input to target velocity through the speed curve, the animator's three floats,
// the physics step that drives the body, turns it and keeps it on the ground, the temporary
// hold; and WalkerToPosition, which walks a racer to a transform through the same input.
#include <gtest/gtest.h>

#include "CableFixture.h"
#include "RacerKit.h"
#include "engine/assets/AnimationCurve.h"
#include "game/race/WalkerToPosition.h"

namespace cabletest {
namespace {

using racertest::RacerKit;

class Walking : public CableScene {
protected:
    void SetUp() override {
        CableScene::SetUp();
        def.player.moveSpeedCurve = engine::AnimationCurve::Linear(0.f, 0.f, 1.f, 1.f);
        character = RacerKit::Place(*kit.racer, &level->GetTransform(), Vector3(0.f));
        walker = character->walker.Get();
        Frames(1);  // the walker finds its body wrapper before its first frame
    }
    engine::Animator& Anim() { return *walker->anim; }
    Vector3 At() const { return walker->GetTransform().Position(); }

    RacerKit kit;
    Character* character = nullptr;
    Walker* walker = nullptr;
};

void ExpectNear(const Vector3& a, const Vector3& b, float tolerance = 1e-5f) {
    EXPECT_NEAR(a.x, b.x, tolerance);
    EXPECT_NEAR(a.y, b.y, tolerance);
    EXPECT_NEAR(a.z, b.z, tolerance);
}

TEST_F(Walking, AnInputBecomesATargetVelocityThroughTheSpeedCurve) {
    struct Case {
        const char* name;
        Vector3 dir;
        float ratio, top;
        Vector3 expected;
    };
    // The curve is the identity: its value is the strength.
    const Case cases[] = {
        {"direction (3, 4) at full strength", {3.f, 4.f, 0.f}, 1.f, 7.f, {4.2f, 0.f, 5.6f}},
        {"input y is world z", {0.f, 2.f, 0.f}, 0.5f, 10.f, {0.f, 0.f, 5.f}},
        {"just above the threshold", {1.f, 0.f, 0.f}, 0.011f, 7.f, {7.f * 0.011f, 0.f, 0.f}},
        {"strength 0.01 stops", {1.f, 0.f, 0.f}, 0.01f, 7.f, {0.f, 0.f, 0.f}},
        {"strength 0 stops", {1.f, 0.f, 0.f}, 0.f, 7.f, {0.f, 0.f, 0.f}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        walker->InputMove(Vector3(9.f, 9.f, 0.f), 1.f, 7.f);  // something to be replaced
        walker->InputMove(c.dir, c.ratio, c.top);
        ExpectNear(walker->MoveSpeed(), c.expected);
        ExpectNear(walker->GetVelocity(), c.expected);
        EXPECT_NEAR(Anim().GetFloat("MoveSpeed"), engine::math::Magnitude(c.expected), 1e-5f);
    }
}

TEST_F(Walking, ForwardAndLateralAreRelativeToTheAnimatorsFacingAndTheTopSpeed) {
    struct Case {
        const char* name;
        float yaw;  // of the animator's object, degrees
        Vector3 dir;
        float ratio;
        float forward, lateral;
    };
    const Case cases[] = {
        {"straight ahead at full speed", 0.f, {0.f, 1.f, 0.f}, 1.f, 1.f, 0.f},
        {"to the right at half strength", 0.f, {1.f, 0.f, 0.f}, 0.5f, 0.f, 0.5f},
        {"facing +x, walking +z", 90.f, {0.f, 1.f, 0.f}, 1.f, 0.f, -1.f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Anim().GetTransform().SetRotation(engine::math::Euler({0.f, c.yaw, 0.f}));
        walker->InputMove(c.dir, c.ratio, 6.f);
        EXPECT_NEAR(Anim().GetFloat("MoveSpeedForward"), c.forward, 1e-5f);
        EXPECT_NEAR(Anim().GetFloat("MoveSpeedLateral"), c.lateral, 1e-5f);
    }
    // Stopping zeroes the speed only; the other two keep their last values.
    walker->StopMove();
    EXPECT_EQ(walker->MoveSpeed(), Vector3(0.f));
    EXPECT_EQ(Anim().GetFloat("MoveSpeed"), 0.f);
    EXPECT_NEAR(Anim().GetFloat("MoveSpeedLateral"), -1.f, 1e-5f);
}

TEST_F(Walking, ThePhysicsStepDrivesTheBodyAndTurnsItTowardsItsMotion) {
    walker->InputMove(Vector3(1.f, 0.f, 0.f), 1.f, 5.f);
    Frames(50);  // one second
    EXPECT_NEAR(At().x, 5.f, 0.15f);
    EXPECT_NEAR(At().z, 0.f, 1e-3f);
    EXPECT_GT(walker->GetTransform().Forward().x, 0.99f);

    // Held still while the flag is set, although the target velocity stays.
    walker->isStoppedTemp = true;
    Frames(1);
    const float heldAt = At().x;
    Frames(25);
    EXPECT_NEAR(At().x, heldAt, 1e-4f);
    EXPECT_EQ(walker->MoveSpeed(), Vector3(5.f, 0.f, 0.f));
    // And walks on without a new input once it is cleared.
    walker->isStoppedTemp = false;
    Frames(25);
    EXPECT_NEAR(At().x, heldAt + 2.5f, 0.15f);

    walker->StopMove();
    Frames(2);
    const float stoppedAt = At().x;
    Frames(10);
    EXPECT_NEAR(At().x, stoppedAt, 1e-4f);
}

TEST_F(Walking, ARacerLiftedAboveTheGroundIsPutBackOnItInTheNextPhysicsStep) {
    walker->GetTransform().SetPosition({2.f, 1.5f, 3.f});
    Frames(1);
    ExpectNear(At(), {2.f, 0.f, 3.f}, 1e-4f);
}

TEST_F(Walking, WalkerToPositionStopsWithinATenthOfItsTarget) {
    engine::SceneObject* goal = scene.CreateObject("Goal", &level->GetTransform());
    for (float moveSpeed : {1.f, 0.3f}) {
        SCOPED_TRACE(moveSpeed);
        walker->GetTransform().SetPosition(Vector3(0.f));
        goal->GetTransform().SetPosition({3.f, 2.f, 4.f});  // height does not count
        Frames(1);
        auto* mover = character->GetSceneObject().AddComponent<WalkerToPosition>();
        mover->walker = walker;
        mover->moveSpeed = moveSpeed;
        mover->FollowTarget(&goal->GetTransform());
        // The first input is given at once, at the player's top speed whatever moveSpeed says.
        EXPECT_NEAR(engine::math::Magnitude(walker->MoveSpeed()), def.player.maxMoveSpeed, 1e-4f);
        Frames(100);
        EXPECT_EQ(mover->target.Get(), nullptr);
        EXPECT_EQ(walker->MoveSpeed(), Vector3(0.f));
        const Vector3 p = At();
        EXPECT_LE(std::hypot(p.x - 3.f, p.z - 4.f), 0.1f + 1e-3f);
        engine::SceneObject::Destroy(mover);
    }
}

}  // namespace
}  // namespace cabletest
