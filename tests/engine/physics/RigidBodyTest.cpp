// Bodies: velocity, turning, physics moves, kinematic behaviour and transforms moved by code.
#include <cmath>

#include "PhysicsFixture.h"
#include "engine/core/Log.h"

namespace tr::test {
namespace {

using engine::Vector3;

// Bodies are driven by velocities, by MoveTo and TurnTo, and by direct transform edits, then
// stepped and compared with hand-worked positions. A step lasts 0.02 s, so 50 steps make one
// second and the distance covered equals the speed. Body and transform hold separate positions:
// edits to the transform or to a body's fields go in at the next step, and the step's result comes
// back to the transform. Ball switches fixedRotation on, so tests that expect a turn clear it
// first.
TEST_F(PhysicsTest, VelocityMovesTheBodyAndKeepsItsHeight) {
    engine::RigidBody* rb = Ball("ball", {0.f, 0.7f, 0.f});
    rb->SetVelocity({3.f, 9.f, 4.f});  // y is ignored
    EXPECT_EQ(rb->Velocity(), Vector3(3.f, 0.f, 4.f));
    Steps(50);  // one second
    Vector3 p = rb->GetTransform().Position();
    EXPECT_NEAR(p.x, 3.f, 1e-3f);
    EXPECT_NEAR(p.z, 4.f, 1e-3f);
    EXPECT_FLOAT_EQ(p.y, 0.7f);
    EXPECT_EQ(rb->Velocity().y, 0.f);
}

TEST_F(PhysicsTest, VelocitySetBeforeTheWorldExistsIsKept) {
    // With the world gone, the ball is created with nothing to register with; the fixture's Sync
    // allows for the null world.
    world.reset();
    engine::RigidBody* rb = Ball("ball", {0.f, 0.f, 0.f});
    rb->SetVelocity({0.f, 0.f, 2.f});
    world = std::make_unique<engine::PhysicsWorld>(scene);
    // Checked before a step runs: the new world has to pick up bodies already in the scene while
    // it is being constructed.
    ASSERT_TRUE(rb->IsInPhysicsWorld());
    Steps(25);
    EXPECT_NEAR(rb->GetTransform().Position().z, 1.f, 1e-3f);
}

TEST_F(PhysicsTest, PositiveAngularVelocityTurnsForwardTowardsPlusX) {
    engine::RigidBody* rb = Ball("ball", {0.f, 0.f, 0.f});
    rb->fixedRotation = false;
    // Without damping the spin stays at a quarter turn per second, so after 50 steps forward has
    // gone from +z to +x.
    rb->angularDamping = 0.f;
    rb->SetAngularVelocity(engine::math::PI / 2.f);
    EXPECT_NEAR(rb->AngularVelocity(), engine::math::PI / 2.f, 1e-5f);
    Steps(50);
    Vector3 f = rb->GetTransform().Forward();
    EXPECT_NEAR(f.x, 1.f, 1e-3f);
    EXPECT_NEAR(f.z, 0.f, 1e-3f);
}

TEST_F(PhysicsTest, FreezeRotationKeepsTheTransformsTurn) {
    engine::RigidBody* rb = Ball("ball", {0.f, 0.f, 0.f});
    rb->GetTransform().SetEulerAngles({0.f, 30.f, 0.f});
    // Left free, the ball would turn 3 * 0.2 s = 0.6 radians, about 34 degrees, far outside the
    // tolerance around 30.
    rb->SetAngularVelocity(3.f);
    Steps(10);
    EXPECT_NEAR(rb->GetTransform().EulerAngles().y, 30.f, 1e-3f);
}

TEST_F(PhysicsTest, TiltIsKeptWhenThePhysicsTurnsTheBody) {
    engine::RigidBody* rb = Ball("ball", {0.f, 0.f, 0.f});
    rb->fixedRotation = false;
    rb->angularDamping = 0.f;
    // The physics turns bodies only about the vertical axis, so this tilt about x exists only in
    // the transform. Writing the new heading back must not wipe it out.
    rb->GetTransform().SetEulerAngles({20.f, 0.f, 0.f});
    rb->SetAngularVelocity(engine::math::PI / 2.f);
    Steps(50);
    Vector3 e = rb->GetTransform().EulerAngles();
    EXPECT_NEAR(e.x, 20.f, 1e-2f);
    EXPECT_NEAR(e.y, 90.f, 0.1f);
}

TEST_F(PhysicsTest, KinematicMoveToReachesTheTargetInOneStepAndStops) {
    engine::RigidBody* rb = Ball("kin", {0.f, 0.f, 0.f});
    rb->kinematic = true;
    rb->MoveTo({1.f, 0.3f, -0.5f});
    Steps(1);
    Vector3 p = rb->GetTransform().Position();
    EXPECT_NEAR(p.x, 1.f, 1e-4f);
    EXPECT_NEAR(p.y, 0.3f, 1e-6f);
    EXPECT_NEAR(p.z, -0.5f, 1e-4f);
    EXPECT_EQ(rb->Velocity(), Vector3(0.f));  // its own velocity is back
    // Extra steps show that no speed from the move lingers: covering one unit per step takes 50
    // units per second, and any rest of that would carry the body past the target.
    Steps(3);
    EXPECT_NEAR(rb->GetTransform().Position().x, 1.f, 1e-4f);
}

TEST_F(PhysicsTest, KinematicMoveLongerThanOneStepAllowsIsAJump) {
    engine::RigidBody* rb = Ball("kin", {0.f, 0.f, 0.f});
    rb->kinematic = true;
    // Ten units in one 0.02 s step would take 500 units per second. The body must still arrive in
    // full rather than stop part of the way.
    rb->MoveTo({10.f, 0.f, 0.f});
    Steps(1);
    EXPECT_NEAR(rb->GetTransform().Position().x, 10.f, 1e-4f);
}

TEST_F(PhysicsTest, DynamicMoveToPlacesTheBodyAndKeepsItsVelocity) {
    engine::RigidBody* rb = Ball("ball", {0.f, 0.5f, 0.f});
    rb->SetVelocity({1.f, 0.f, 0.f});
    rb->MoveTo({5.f, 0.f, 5.f});  // e.g. the ground clamp sets y to 0
    Steps(1);
    Vector3 p = rb->GetTransform().Position();
    // The placement comes first and the step then moves the body by its kept velocity: 5 + 1 *
    // 0.02 = 5.02. The height is taken straight from the target.
    EXPECT_NEAR(p.x, 5.f + 1.f * STEP, 1e-4f);
    EXPECT_NEAR(p.z, 5.f, 1e-4f);
    EXPECT_EQ(p.y, 0.f);
    EXPECT_NEAR(rb->Velocity().x, 1.f, 1e-5f);
}

TEST_F(PhysicsTest, KinematicTurnToTurnsThroughTheStep) {
    engine::RigidBody* rb = Ball("kin", {0.f, 0.f, 0.f});
    rb->kinematic = true;
    rb->fixedRotation = false;
    rb->TurnTo(engine::math::Euler({0.f, 45.f, 0.f}));
    Steps(1);
    EXPECT_NEAR(rb->GetTransform().EulerAngles().y, 45.f, 1e-2f);
    // The spin that carried the body through the 45 degrees must be gone after the step, or the
    // body would keep turning.
    EXPECT_NEAR(rb->AngularVelocity(), 0.f, 1e-6f);
}

TEST_F(PhysicsTest, KinematicBodyPushesDynamicOnesAndIsNotPushedBack) {
    engine::RigidBody* pusher = Ball("pusher", {0.f, 0.f, 0.f});
    pusher->kinematic = true;
    pusher->SetVelocity({2.f, 0.f, 0.f});
    engine::RigidBody* crate = Ball("crate", {1.5f, 0.f, 0.f});
    // The rammer touches the pusher when their centres are 1 apart, so it has 2 units to gain at 5
    // - 2 = 3 per second. It hits after about 0.67 s, well within the 50 steps.
    engine::RigidBody* rammer = Ball("rammer", {-3.f, 0.f, 0.f});
    rammer->SetVelocity({5.f, 0.f, 0.f});
    Steps(50);
    // The kinematic body went its way regardless of the rammer behind it.
    EXPECT_NEAR(pusher->GetTransform().Position().x, 2.f, 1e-3f);
    // The crate in its way was shoved ahead of it.
    EXPECT_GT(crate->GetTransform().Position().x, 2.8f);
}

TEST_F(PhysicsTest, TransformMovedByCodeReachesThePhysicsAtTheNextStep) {
    engine::RigidBody* rb = Ball("ball", {0.f, 0.f, 0.f});
    rb->SetVelocity({1.f, 0.f, 0.f});
    Steps(5);
    rb->GetTransform().SetPosition({-10.f, 0.f, 3.f});
    // Position() reads the physics side, which still stands where five steps at 1 unit per second
    // left it: 5 * 0.02 = 0.1.
    EXPECT_NEAR(rb->Position().x, 0.1f, 1e-4f);  // the physics has not seen it yet
    Steps(1);
    Vector3 p = rb->GetTransform().Position();
    // The edit goes in before the body moves, so the same step adds its 0.02 on top of the new
    // place.
    EXPECT_NEAR(p.x, -10.f + STEP, 1e-4f);
    EXPECT_NEAR(p.z, 3.f, 1e-4f);
}

TEST_F(PhysicsTest, StaticWallMovedByCodeBlocksAtItsNewPlace) {
    engine::SceneObject* wall = Make("wall", {0.f, 0.f, 50.f}, 0);
    AddBox(wall, {10.f, 2.f, 1.f});
    engine::RigidBody* rb = Ball("ball", {0.f, 0.f, 0.f});
    // This step runs with the wall still far off, so the physics knows it at z = 50 before it is
    // moved. Unblocked, the ball would reach z = 5.
    Steps(1);
    wall->GetTransform().SetPosition({0.f, 0.f, 3.f});
    rb->SetVelocity({0.f, 0.f, 5.f});
    Steps(50);
    // Stopped in front of the wall's near face (z = 2.5) by the ball's radius.
    EXPECT_NEAR(rb->GetTransform().Position().z, 2.f, 0.05f);
}

TEST_F(PhysicsTest, FieldsChangedByCodeReachTheBody) {
    engine::RigidBody* rb = Ball("ball", {0.f, 0.f, 0.f});
    rb->SetVelocity({4.f, 0.f, 0.f});
    rb->linearDamping = 5.f;
    Steps(50);
    // Decay at rate 5 over one second leaves roughly 4 * e^-5 = 0.03, well below the bound.
    EXPECT_LT(rb->Velocity().x, 0.1f);
    rb->kinematic = true;
    // The step lets the kinematic flag take effect before the new velocity is set. The damping of
    // 5 stays on, so the distance below shows that it no longer counts.
    Steps(1);
    rb->SetVelocity({1.f, 0.f, 0.f});
    engine::Vector3 before = rb->GetTransform().Position();
    Steps(50);
    // Kinematic bodies ignore damping: exactly one unit in one second.
    EXPECT_NEAR(rb->GetTransform().Position().x - before.x, 1.f, 1e-3f);
}

TEST_F(PhysicsTest, DisablingTheBodyMakesItsCollidersStatic) {
    engine::RigidBody* rb = Ball("ball", {0.f, 0.f, 0.f});
    auto* sphere = rb->GetSceneObject().Find<engine::SphereCollider>();
    EXPECT_EQ(sphere->AttachedRigidBody(), rb);
    rb->SetVelocity({1.f, 0.f, 0.f});
    rb->SetEnabled(false);
    // No step has run since the body was disabled, so the change must be immediate. The sphere
    // keeps its one fixture but no longer belongs to a body.
    EXPECT_EQ(world->BodyCount(), 0u);
    EXPECT_EQ(sphere->AttachedRigidBody(), nullptr);
    EXPECT_EQ(sphere->FixtureCount(), 1);
    Vector3 before = rb->GetTransform().Position();
    Steps(5);
    EXPECT_EQ(rb->GetTransform().Position(), before);
    rb->SetEnabled(true);  // back on, with the velocity it had
    Steps(50);
    EXPECT_NEAR(rb->GetTransform().Position().x, before.x + 1.f, 1e-3f);
}

TEST_F(PhysicsTest, ChildColliderHangsOnTheParentsBody) {
    engine::SceneObject* racer = Make("racer", {0.f, 0.f, 0.f});
    auto* rb = racer->AddComponent<engine::RigidBody>();
    rb->fixedRotation = true;
    engine::SceneObject* bumper = scene.CreateObject("bumper", &racer->GetTransform());
    // The box sits one unit ahead with half depth 0.5, so its front is 1.5 ahead of the racer.
    bumper->GetTransform().SetLocalPosition({0.f, 0.f, 1.f});
    auto* box = AddBox(bumper, {1.f, 1.f, 1.f});
    EXPECT_EQ(box->AttachedRigidBody(), rb);
    engine::SceneObject* wall = Make("wall", {0.f, 0.f, 5.f});
    AddBox(wall, {10.f, 2.f, 1.f});
    rb->SetVelocity({0.f, 0.f, 4.f});
    // 75 steps at 4 units per second would cover 6 units, enough to meet the wall. The racer stops
    // at 4.5 - 1.5 = 3.
    Steps(75);
    // The bumper (half depth 0.5, one unit ahead of the racer) meets the wall's face at 4.5.
    EXPECT_NEAR(racer->GetTransform().Position().z, 3.f, 0.05f);
    // The query tree follows the body.
    engine::Collider* hits[4];
    // With the racer at 3 the bumper's centre is at 4. The small sphere ends at 4.1, short of the
    // wall's face at 4.5, so the bumper is the only hit.
    EXPECT_EQ(world->QuerySphere({0.f, 0.f, 4.f}, 0.1f, hits), 1);
}

TEST_F(PhysicsTest, PositionsThatAreNotNumbersAreRefusedWithAWarning) {
    // Has to exist before the bad move so that the warning is captured.
    engine::LogCapture log;
    engine::RigidBody* rb = Ball("ball", {1.f, 0.f, 1.f});
    rb->MoveTo({NAN, 0.f, 0.f});
    Steps(1);
    EXPECT_TRUE(log.Contains(engine::LogLevel::WARNING, "not a number"));
    // A NaN never compares equal, so this would also fail if the bad x had reached the transform.
    EXPECT_EQ(rb->GetTransform().Position(), Vector3(1.f, 0.f, 1.f));
}

}  // namespace
}  // namespace tr::test
