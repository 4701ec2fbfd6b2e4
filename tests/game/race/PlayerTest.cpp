// The player's racer as a touch receiver: the joystick steers the walker at the top speed with
// or without a cable in place, lifting the finger stops it and asks for the cable drop when the
// definition allows it, and a drag receiver takes the touch instead when the template has one.
#include <gtest/gtest.h>

#include "CableFixture.h"
#include "RacerKit.h"
#include "engine/assets/AnimationCurve.h"
#include "engine/platform/Input.h"
#include "engine/render/Camera.h"
#include "game/race/DragInput.h"
#include "game/race/Player.h"

namespace cabletest {
namespace {

using racertest::RacerKit;

class PlayerInput : public CableScene {
protected:
    void SetUp() override {
        CableScene::SetUp();
        def.player.moveSpeedCurve = engine::AnimationCurve::Constant(1.f);
        def.player.maxMoveSpeed = 5.f;
        def.player.maxMoveSpeedWithCable = 8.f;
        source.SetScreenSize({540.f, 1000.f});
        engine::Input::SetSource(&source);
        character = RacerKit::Place(*kit.player, &level->GetTransform(), Vector3(0.f));
        character->Init(nullptr, "green", true);
        player = character->GetSceneObject().Find<Player>();
    }
    void TearDown() override {
        engine::Input::SetSource(nullptr);
        CableScene::TearDown();
    }
    /// Touch at the centre and drag 150 pixels up: full strength (0.15 of the height) along +z.
    void DragUp() {
        player->InputDown(Vector3(270.f, 500.f, 0.f));
        player->InputMove(Vector3(270.f, 650.f, 0.f));
    }

    engine::InjectedInputSource source;
    RacerKit kit;
    Character* character = nullptr;
    Player* player = nullptr;
};

TEST_F(PlayerInput, TheJoystickSteersAtTheTopSpeedOfTheCableState) {
    struct Case {
        const char* name;
        bool cable, inPlace;
        float speed;
    };
    const Case cases[] = {
        {"no cable", false, false, 5.f},
        {"a cable being laid", true, false, 5.f},
        {"a cable in place", true, true, 8.f},
    };
    OrvLumoRope* cable = NewCable(false);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        character->rope = c.cable ? cable : nullptr;
        character->canLoseRope = c.inPlace;
        DragUp();
        EXPECT_NEAR(character->walker->MoveSpeed().x, 0.f, 1e-5f);
        EXPECT_NEAR(character->walker->MoveSpeed().z, c.speed, 1e-4f);
    }
}

TEST_F(PlayerInput, LiftingTheFingerStopsTheRacerAndAsksForTheCableDropWhenAllowed) {
    struct Case {
        bool loseCableOnRelease;
        bool cancel;
    };
    for (const Case& c : {Case{true, false}, Case{false, false}, Case{true, true}}) {
        SCOPED_TRACE(testing::Message() << c.loseCableOnRelease << c.cancel);
        def.player.loseCableOnRelease = c.loseCableOnRelease;
        DragUp();
        ASSERT_NE(character->walker->MoveSpeed(), Vector3(0.f));
        if (c.cancel) player->InputCancel();
        else player->InputUp();
        EXPECT_EQ(character->walker->MoveSpeed(), Vector3(0.f));
        EXPECT_EQ(character->wantToLoseRope, c.loseCableOnRelease);
        // The next touch-down takes the request back.
        player->InputDown(Vector3(10.f, 10.f, 0.f));
        EXPECT_FALSE(character->wantToLoseRope);
    }
}

TEST_F(PlayerInput, ADragReceiverTakesTheTouchInsteadOfTheJoystick) {
    engine::SceneObject* eye = scene.CreateObject("Camera");
    eye->GetTransform().SetPosition({0.f, 10.f, 0.f});
    eye->GetTransform().SetRotation(engine::math::Euler({90.f, 0.f, 0.f}));  // looking straight down
    eye->AddComponent<engine::Camera>()->SetPixelSize(540, 1000);
    engine::SceneObject* dragged = scene.CreateObject("Dragged");
    dragged->GetTransform().SetPosition({5.f, 5.f, 5.f});
    auto* drag = character->GetSceneObject().AddComponent<DragInput>();
    drag->SetToMove(&dragged->GetTransform());
    player->dragInput = drag;

    player->InputDown(Vector3(270.f, 500.f, 0.f));  // the middle of the picture: right below the camera
    const Vector3 p = dragged->GetTransform().Position();
    EXPECT_NEAR(p.x, 0.f, 1e-3f);
    EXPECT_NEAR(p.y, 0.f, 1e-3f);
    EXPECT_NEAR(p.z, 0.f, 1e-3f);
    player->InputMove(Vector3(270.f, 900.f, 0.f));  // up the picture: further along +z
    EXPECT_GT(dragged->GetTransform().Position().z, 1.f);
    EXPECT_EQ(character->walker->MoveSpeed(), Vector3(0.f));  // nothing steered
    character->walker->InputMove(Vector3(1.f, 0.f, 0.f), 1.f, 5.f);
    player->InputUp();
    EXPECT_NE(character->walker->MoveSpeed(), Vector3(0.f));  // the drag receiver does not stop the walker
}

TEST(DragInput, AScreenRayMeetsThePlaneOrGivesTheOrigin) {
    struct Case {
        const char* name;
        engine::Ray ray;
        Vector3 expected;
    };
    const DragInput::Plane ground;  // horizontal through the origin
    const Case cases[] = {
        {"straight down", {{2.f, 10.f, 3.f}, {0.f, -1.f, 0.f}}, {2.f, 0.f, 3.f}},
        {"slanting", {{0.f, 4.f, 0.f}, glm::normalize(Vector3(0.f, -1.f, 1.f))}, {0.f, 0.f, 4.f}},
        {"parallel", {{1.f, 1.f, 1.f}, {1.f, 0.f, 0.f}}, {0.f, 0.f, 0.f}},
        {"pointing away", {{1.f, 1.f, 1.f}, {0.f, 1.f, 0.f}}, {0.f, 0.f, 0.f}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Vector3 p = DragInput::PointOnPlane(c.ray, ground);
        EXPECT_NEAR(p.x, c.expected.x, 1e-4f);
        EXPECT_NEAR(p.y, c.expected.y, 1e-4f);
        EXPECT_NEAR(p.z, c.expected.z, 1e-4f);
    }
}

}  // namespace
}  // namespace cabletest
