// The camera rig: the border clamp (inverted ranges included), following with damping, Setup's
// jump, the visible-area formulas, FacingCamera, the pack's rig and its win move, and the
// sections' borders.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>

#include "PackFixture.h"
#include "engine/core/Transform.h"
#include "engine/physics/BoxCollider.h"
#include "engine/render/Camera.h"
#include "engine/render/anim/Animator.h"
#include "game/levels/Section.h"
#include "game/race/CamController.h"
#include "game/race/CameraBorder.h"
#include "game/race/CameraUtils.h"
#include "game/race/FacingCamera.h"
#include "support/VectorExpect.h"

namespace {

using engine::Vector2;
using engine::Vector3;
using testsupport::ExpectNear;

// Checks the camera rig on two levels. Small hand-built scenes pin exact numbers for the border
// clamp, the damped follow, the visible-area formulas and the facing label; a rig loaded from the
// pack is then judged by looser bounds on what its camera shows. The order of calls matters in the
// follow tests: Setup puts the rig on its target at once, the frames after it move the rig by
// damping, and the border limits where it can settle. The last test repeats the clamp's arithmetic
// on the section templates found on disk.
TEST(CameraBorder, HoldsThePositionInsideTheShrunkRectangle) {
    struct Case {
        const char* name;
        Vector2 borders, offset;
        Vector3 in, out;
    };
    // 30 x 40 centred at (0, 0, 100) with the rig's offsets (5, 7.5): x in [-10, 10], z in
    // [87.5, 112.5]. Shrunk past its centre (offset above half the size) the range is inverted:
    // [5, -5] on both axes, and "below the lower end" is tested first.
    const Case cases[] = {
        {"inside", {30, 40}, {5, 7.5f}, {3, 2, 105}, {3, 2, 105}},
        {"left of the range", {30, 40}, {5, 7.5f}, {-20, 1, 100}, {-10, 1, 100}},
        {"right of the range", {30, 40}, {5, 7.5f}, {25, 1, 100}, {10, 1, 100}},
        {"before the range", {30, 40}, {5, 7.5f}, {0, 0, 50}, {0, 0, 87.5f}},
        {"after the range", {30, 40}, {5, 7.5f}, {0, 0, 200}, {0, 0, 112.5f}},
        {"corner, y kept", {30, 40}, {5, 7.5f}, {100, -4, 0}, {10, -4, 87.5f}},
        {"on the edges", {30, 40}, {5, 7.5f}, {-10, 0, 112.5f}, {-10, 0, 112.5f}},
        {"inverted: centre goes to the lower end", {30, 40}, {20, 25}, {0, 0, 100}, {5, 0, 105}},
        {"inverted: above both ends goes to the upper end", {30, 40}, {20, 25}, {10, 0, 110}, {-5, 0, 95}},
        {"inverted: on the lower end is above the upper one", {30, 40}, {20, 25}, {5, 0, 105}, {-5, 0, 95}},
        {"inverted: below both ends", {30, 40}, {20, 25}, {-10, 0, 80}, {5, 0, 105}},
    };
    engine::Scene scene;
    engine::SceneObject* o = scene.CreateObject("Border");
    o->GetTransform().SetPosition({0, 0, 100});
    auto* border = o->AddComponent<CameraBorder>();
    for (const Case& c : cases) {
        // One component serves all the cases, so Clamp has to work from the current size on each
        // call. The range is centre ± (size / 2 - offset): 30 / 2 - 5 = 10 in x and 40 / 2 - 7.5 =
        // 12.5 in z, while an offset of 20 gives -5 and so turns the ends round.
        SCOPED_TRACE(c.name);
        border->borders = c.borders;
        ExpectNear(border->Clamp(c.in, c.offset), c.out);
    }
}

// A bare rig, target and border without any pack data. The target starts at the origin and the
// border is centred at z = 100, so a test has to move the target, or leave the border out, to
// choose whether the clamp takes part.
class CamFollow : public ::testing::Test {
protected:
    static constexpr float DT = 0.02f;

    void SetUp() override {
        rig = scene.CreateObject("Rig")->AddComponent<CamController>();
        target = &scene.CreateObject("Racer")->GetTransform();
        border = scene.CreateObject("Border")->AddComponent<CameraBorder>();
        border->GetTransform().SetPosition({0, 0, 100});
        border->borders = {30, 40};
    }
    void Frames(int n) {
        // Frames go one at a time at a constant length, so counts turn into times: 10 frames are
        // 0.2 s and 50 are 1 s.
        for (int i = 0; i < n; ++i) scene.Frame(DT);
    }
    Vector3 RigAt() const { return rig->GetTransform().Position(); }

    engine::Scene scene;
    CamController* rig = nullptr;
    engine::Transform* target = nullptr;
    CameraBorder* border = nullptr;
};

TEST_F(CamFollow, WithoutATargetTheRigNeverMovesAfterSetup) {
    rig->GetTransform().SetPosition({4, 5, 6});
    // Even with a border the origin lies outside of: nothing is clamped without a target.
    rig->Setup(nullptr, border);
    ExpectNear(RigAt(), Vector3(0.f));
    // The target is moved but was not handed to Setup, so 50 frames of a rig that stays put show
    // that it does not pick up a target by itself.
    target->SetPosition({3, 0, 30});
    Frames(50);
    ExpectNear(RigAt(), Vector3(0.f));

    // A target that is destroyed reads as none: the rig stays where it got to.
    rig->Setup(target, nullptr);
    // Setup has just put the rig on the target at z = 30. Moving the target on leaves a gap, so
    // the rig is still under way, with damping speed, when its target disappears.
    target->SetPosition({3, 0, 40});
    Frames(5);
    engine::SceneObject::Destroy(&target->GetSceneObject());
    Frames(1);  // destroyed at the end of this frame
    ASSERT_EQ(rig->followTarget.Get(), nullptr);
    // Read only after the frame that destroys the target, because the rig can still follow during
    // that frame. From here on, leftover speed must not carry it further.
    const Vector3 reached = RigAt();
    EXPECT_GT(reached.z, 0.f);
    Frames(30);
    ExpectNear(RigAt(), reached);
}

TEST_F(CamFollow, SetupJumpsOntoTheTargetAndKeepsTheDampingVelocity) {
    rig->Setup(target, nullptr);
    target->SetPosition({0, 0, 10});
    Frames(4);  // chasing: the damping has built up speed
    const Vector3 velocity = rig->PosVelocity();
    // Guards the comparison below: if the speed were still zero here, a Setup that reset it would
    // pass unnoticed.
    ASSERT_GT(velocity.z, 1.f);

    engine::Transform* other = &scene.CreateObject("Other")->GetTransform();
    other->SetPosition({2, 0, 50});
    rig->Setup(other, nullptr);
    ExpectNear(RigAt(), Vector3(2, 0, 50));  // at once, before any physics step
    // Exact equality is right because no frame runs between the two readings; only Setup could
    // have changed the value.
    EXPECT_EQ(rig->PosVelocity(), velocity);
    EXPECT_EQ(rig->followTarget.Get(), other);
}

// Setup takes the rig to the origin first, so the later move of the target to z = 10 is the whole
// distance to cover and z / 10 is the share covered. For scale, a critically damped approach at
// rate 2 / smoothing time has covered 1 - 3e^-2, about 0.59, after one smoothing time, which lies
// within the 0.6 ± 0.1 allowed.
TEST_F(CamFollow, SmoothingCatchesUpInAboutItsTimeAndSettles) {
    rig->Setup(target, nullptr);
    target->SetPosition({0, 0, 10});
    float covered = 0.f;
    for (int step = 1; step <= 10; ++step) {  // 0.2 s, the smoothing time
        Frames(1);
        const float now = RigAt().z / 10.f;
        EXPECT_GT(now, covered) << "step " << step << ": closes in every step";
        EXPECT_LT(now, 1.f) << "step " << step << ": never overshoots";
        covered = now;
    }
    EXPECT_NEAR(covered, 0.6f, 0.1f) << "a critically damped follow covers about 60% in its smoothing time";
    // Another second is five smoothing times, enough for both the remaining distance and the speed
    // to fade below the tolerances.
    Frames(50);
    ExpectNear(RigAt(), Vector3(0, 0, 10), 1e-3f);
    EXPECT_NEAR(rig->PosVelocity().z, 0.f, 1e-2f);
}

TEST_F(CamFollow, BorderHoldsTheFollowAndSetFollowTargetOnlyRetargets) {
    target->SetPosition({0, 1, 100});
    rig->Setup(target, border);
    // Far outside the border on both axes: x = 20 is held at 10 and z = 300 at 100 + 12.5 = 112.5,
    // while y = 3 passes through.
    target->SetPosition({20, 3, 300});
    Frames(100);
    ExpectNear(RigAt(), Vector3(10, 3, 112.5f), 1e-3f);  // y is not held

    engine::Transform* winner = &scene.CreateObject("Winner")->GetTransform();
    // Inside the border's range, x in [-10, 10] and z in [87.5, 112.5], so the rig can come to
    // rest exactly on the new target although the border still applies.
    winner->SetPosition({-4, 0, 95});
    rig->SetFollowTarget(winner);
    EXPECT_EQ(rig->Border(), border) << "the border stays";
    {
        SCOPED_TRACE("no jump: the rig glides over");
        ExpectNear(RigAt(), Vector3(10, 3, 112.5f), 1e-3f);
    }
    Frames(100);
    ExpectNear(RigAt(), Vector3(-4, 0, 95), 1e-3f);
}

// No frame runs in this test, so the parameter has to be cleared by Setup itself and not by a
// later update. The first Setup call covers a rig whose animator reference is empty.
TEST_F(CamFollow, SetupClearsTheWinParameter) {
    engine::AnimatorController controller;
    std::string error;
    ASSERT_TRUE(engine::AnimatorController::FromJson(
        engine::Json::parse(R"({"parameters": [{"name": "IsWin", "type": "bool"}], "states": [{"name": "A"}]})"), controller,
        error))
        << error;
    rig->Setup(target, nullptr);  // without an animator: nothing to clear
    auto* anim = rig->GetSceneObject().AddComponent<engine::Animator>();
    anim->controller = &controller;
    anim->Rebind();
    rig->anim = anim;
    // Set to true first, since a bool that was still false would pass the check whether or not
    // Setup touched it.
    anim->SetBool("IsWin", true);
    rig->Setup(target, border);
    EXPECT_FALSE(anim->GetBool("IsWin"));
}

// The expected height is 2 * distance * tan(fov / 2), the width is height * aspect, and top and
// bottom are the camera's y ± height / 2. In the first case the distance is 20, so the height is
// 40 * tan 30° = 23.09, the width 12.99, the top 16.55 and the bottom -6.55. The distance counts
// without its sign, which is why the plane behind the camera gives the same numbers.
TEST(CameraUtils, VisibleAreaFormulas) {
    struct Case {
        float fov, aspect;
        Vector3 camAt;
        float z;
        float height, width, top, bottom;
    };
    const float t30 = std::tan(engine::math::PI / 6.f), t20 = std::tan(engine::math::PI / 9.f);
    const Case cases[] = {
        {60, 0.5625f, {0, 5, -10}, 10, 40 * t30, 40 * t30 * 0.5625f, 5 + 20 * t30, 5 - 20 * t30},
        {60, 0.5625f, {0, 5, -10}, -30, 40 * t30, 40 * t30 * 0.5625f, 5 + 20 * t30, 5 - 20 * t30},  // behind: same size
        {40, 2.f, {3, -2, 4}, 4, 0, 0, -2, -2},                                                        // at the camera
        {40, 2.f, {3, -2, 4}, 9, 10 * t20, 20 * t20, -2 + 5 * t20, -2 - 5 * t20},
    };
    engine::Scene scene;
    auto* cam = scene.CreateObject("Cam")->AddComponent<engine::Camera>();
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "fov " << c.fov << " z " << c.z);
        cam->fieldOfView = c.fov;
        cam->aspect = c.aspect;
        cam->GetTransform().SetPosition(c.camAt);
        EXPECT_NEAR(CameraUtils::GetFrustumHeightAtZ(*cam, c.z), c.height, 1e-4f);
        EXPECT_NEAR(CameraUtils::GetFrustumWidthAtZ(*cam, c.z), c.width, 1e-4f);
        const CameraUtils::CamBounds b = CameraUtils::GetCamBounds(*cam, c.z);
        EXPECT_NEAR(b.top, c.top, 1e-4f);
        EXPECT_NEAR(b.bottom, c.bottom, 1e-4f);
    }

    // The depth for a wanted width is behind z and gives that width there.
    cam->fieldOfView = 55;
    cam->aspect = 0.5625f;
    for (float width : {4.f, 16.6f, 40.f}) {
        // A round trip: the camera is moved to the depth returned and the width is measured there
        // again. For width 16.6 the distance is 16.6 / (2 * tan 27.5° * 0.5625), about 28.3, so z
        // comes out near 1.7.
        const float z = CameraUtils::GetCamZForFrustumWidthAtZ(*cam, 30.f, width);
        EXPECT_LT(z, 30.f);
        cam->GetTransform().SetPosition({0, 10, z});
        EXPECT_NEAR(CameraUtils::GetFrustumWidthAtZ(*cam, 30.f), width, 1e-3f);
    }
}

TEST(FacingCamera, TurnsItsObjectTheWayTheMainCameraLooks) {
    engine::Scene scene;
    engine::SceneObject* label = scene.CreateObject("Label");
    label->GetTransform().SetEulerAngles({0, 0, 10});
    auto* facing = label->AddComponent<FacingCamera>();
    scene.Frame(0.02f);
    // Finding no camera must not switch the component off, because the second half of the test
    // adds a camera later and expects the same component to react to it.
    EXPECT_TRUE(facing->IsEnabled());
    {
        SCOPED_TRACE("no camera: left as it is");
        ExpectNear(label->GetTransform().EulerAngles(), Vector3(0, 0, 10), 1e-3f);
    }

    engine::SceneObject* eye = scene.CreateObject("Eye");
    eye->GetTransform().SetEulerAngles({35, 20, 0});
    eye->AddComponent<engine::Camera>();
    engine::SceneObject* holder = scene.CreateObject("Holder");
    holder->GetTransform().SetEulerAngles({0, 90, 0});
    // With a parent turned by 90° the local and world rotations differ, so writing the camera's
    // rotation into the local one would fail the check below.
    label->GetTransform().SetParent(&holder->GetTransform());
    scene.Frame(0.02f);
    const engine::Quaternion want = eye->GetTransform().Rotation();
    // The absolute value is needed because a quaternion and its negative describe the same
    // rotation; a dot product of -1 is a full match too.
    EXPECT_NEAR(std::abs(glm::dot(label->GetTransform().Rotation(), want)), 1.f, 1e-5f) << "world rotation, under a turned parent";
}

// The pack's rig: its references, its chase framing and its win move.
class PackRig : public packtest::PackScene {
protected:
    // The references are asserted here because the tests below use them without checking; a fatal
    // failure in SetUp keeps the test body from running. The racer stands at x = 1, off the axis,
    // so a rig that failed to follow sideways would show it off centre.
    void SetUp() override {
        PackScene::SetUp();
        rigObject = Place("props/camera_rig.json");
        ASSERT_NE(rigObject, nullptr);
        rig = rigObject->Find<CamController>();
        ASSERT_NE(rig, nullptr);
        ASSERT_NE(rig->cam.Get(), nullptr);
        ASSERT_NE(rig->anim.Get(), nullptr);
        racer = &scene.CreateObject("Racer", &level->GetTransform())->GetTransform();
        racer->SetPosition({1, 0, 40});
    }
    /// Where the racer's chest shows in the picture (0..1 across, bottom-left origin).
    Vector3 ChestOnScreen() const { return rig->cam->WorldToViewportPoint(racer->Position() + Vector3(0, 0.9f, 0)); }
    // Measured from the camera, not from the rig's own object. The rig sits on a racer that stands
    // still, so a change in this distance comes from the animation moving the camera within the
    // rig.
    float CamDistance() const { return glm::length(rig->cam->GetTransform().Position() - racer->Position()); }

    engine::SceneObject* rigObject = nullptr;
    CamController* rig = nullptr;
    engine::Transform* racer = nullptr;
};

TEST_F(PackRig, ChasesFromBehindAndAboveWithTheRacerLowInThePicture) {
    EXPECT_TRUE(rig->cam->GetSceneObject().IsDescendantOf(*rigObject));
    EXPECT_EQ(&rig->anim->GetSceneObject(), rigObject);
    rig->Setup(racer, nullptr);
    Seconds(0.5f);
    ExpectNear(rig->GetTransform().Position(), racer->Position());
    const engine::Transform& eye = rig->cam->GetTransform();
    EXPECT_LT(eye.Position().z, racer->Position().z - 5.f) << "behind";
    EXPECT_GT(eye.Position().y, 5.f) << "above";
    EXPECT_GT(eye.Forward().z, 0.5f) << "looks up the course";
    // A forward y below -0.3 means the view is tilted down by more than about 17°.
    EXPECT_LT(eye.Forward().y, -0.3f) << "and down at it";
    const Vector3 chest = ChestOnScreen();
    EXPECT_NEAR(chest.x, 0.5f, 0.02f);
    EXPECT_GT(chest.y, 0.15f) << "not cut off at the bottom";
    EXPECT_LT(chest.y, 0.5f) << "the course ahead fills the upper picture";
    EXPECT_TRUE(rig->anim->IsInState("Follow"));
}

TEST_F(PackRig, WinSwingsRoundToTheRacersFrontAndSetupBringsTheChaseBack) {
    rig->Setup(racer, nullptr);
    Seconds(0.2f);
    // The pose and distance before the win are the yardstick for everything below, including the
    // return to the chase at the end.
    const Vector3 chasePos = rig->cam->GetTransform().Position();
    const float chaseDistance = CamDistance();

    // The same racer is set again, so the rig has nowhere to glide to and the parameter alone
    // starts the move.
    rig->SetFollowTarget(racer);
    rig->anim->SetBool("IsWin", true);
    Seconds(0.3f);
    EXPECT_TRUE(rig->anim->IsInState("Win"));
    const float partway = CamDistance();
    EXPECT_LT(partway, chaseDistance - 0.5f) << "on its way after 0.3 s";
    // This reaches 1.5 s after the win began. A further drop of at least 0.5 since the reading at
    // 0.3 s rules out a move that jumps or ends early.
    Seconds(1.2f);
    const float arrived = CamDistance();
    EXPECT_LT(arrived, partway - 0.5f) << "still moving after 0.3 s: the move takes about 1.2 s";
    EXPECT_LT(arrived, chaseDistance * 0.6f) << "closer";
    const engine::Transform& eye = rig->cam->GetTransform();
    EXPECT_LT(eye.Position().y, chasePos.y * 0.5f) << "lower, at the racer's height more or less";
    // The racer turns to face world back when it wins: that is its front, and the camera faces it.
    EXPECT_LT(eye.Position().z, racer->Position().z - 2.f);
    EXPECT_GT(std::abs(eye.Position().x - racer->Position().x), 0.5f) << "swung round, off the course's axis";
    const Vector3 chest = ChestOnScreen();
    EXPECT_NEAR(chest.x, 0.5f, 0.1f);
    EXPECT_NEAR(chest.y, 0.5f, 0.2f);
    Seconds(1.f);
    EXPECT_NEAR(CamDistance(), arrived, 1e-3f) << "holds the win pose";

    rig->Setup(racer, nullptr);
    // A single frame is allowed, so the way back has to be a cut: a blend from the win pose would
    // still be off the chase position by more than the tolerance.
    Frames(1);
    EXPECT_TRUE(rig->anim->IsInState("Follow"));
    ExpectNear(rig->cam->GetTransform().Position(), chasePos, 1e-3f);
}

// Every section's border keeps the rig over the course: never beyond its ground's sides, on the
// racers at the start and at the win.
TEST_F(PackRig, EverySectionHasABorderThatKeepsTheRigOverTheCourse) {
    const Vector2 offset(5.f, 7.5f);  // the rig's default
    int sections = 0;
    // Reads the folder itself, so a new section is covered without touching the test. An entry
    // that yields no template fails, and since the ASSERT checks leave the test, the sections
    // after it are then not looked at.
    for (const auto& entry : std::filesystem::directory_iterator(db->Root() / "sections")) {
        const std::string path = "sections/" + entry.path().filename().string();
        SCOPED_TRACE(path);
        const engine::SceneObject* tmpl = Template(path);
        ASSERT_NE(tmpl, nullptr);
        ++sections;
        const Section* section = tmpl->Find<Section>();
        ASSERT_NE(section, nullptr);
        const CameraBorder* border = section->cameraBorder.Get();
        ASSERT_NE(border, nullptr) << "no CameraBorder";
        EXPECT_TRUE(border->GetSceneObject().IsDescendantOf(*tmpl));
        const Vector3 c = border->GetTransform().Position();
        // Half of the range left to the rig once the offset is taken off, as in the clamp: a 30 x
        // 40 border leaves 10 and 12.5. Both must be positive, or the range is inverted and the
        // clamp sends the rig from one end to the other.
        const float hx = border->borders.x * 0.5f - offset.x, hz = border->borders.y * 0.5f - offset.y;
        ASSERT_GT(hx, 0.f) << "the rig needs room to follow sideways";
        ASSERT_GT(hz, 0.f);

        const engine::SceneObject* ground = tmpl->FindChild("Ground");
        ASSERT_NE(ground, nullptr);
        const float groundHalfWidth = ground->GetTransform().LocalScale().x * 0.5f;
        // The left side is the furthest the rig can get from x = 0. With a centred border and hx =
        // 10, the ground's x scale has to be at least 26.
        EXPECT_LE(std::abs(c.x) + hx, groundHalfWidth - 3.f) << "the rig stays well inside the course's sides";
        // c.z - hz is the lowest z the rig can take; were it beyond the start, the clamp would
        // hold the rig ahead of the racers.
        EXPECT_LE(c.z - hz, section->startPosition->Position().z) << "the rig starts on the racers";
        const engine::SceneObject* win = tmpl->FindChild("Win");  // where the builder puts the win part
        ASSERT_NE(win, nullptr);
        EXPECT_GE(c.z + hz, win->GetTransform().Position().z + 5.f) << "and follows them into the win";
    }
    // Without a minimum, an empty folder would skip the loop and the test would pass having
    // checked nothing.
    EXPECT_GE(sections, 6);
}

}  // namespace
