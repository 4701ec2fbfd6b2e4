// The floating joystick's maths on a 2000-pixel-high screen: strength from the dead zone to the
// full radius, the direction scaled by it, and the centre dragged behind a finger that runs away.
#include <gtest/gtest.h>

#include "engine/core/Json.h"
#include "engine/core/Scene.h"
#include "game/race/JoystickController.h"

namespace {

using engine::Vector2;
using engine::Vector3;

constexpr float H = 2000.f;

JoystickController* Joystick(engine::Scene& scene, float deadZone, float maxScreen, float outsideDeadZone) {
    auto* j = scene.CreateObject("Joystick")->AddComponent<JoystickController>();
    std::vector<engine::JsonError> errors;
    engine::ReadFields(engine::Json{{"deadZoneRatio", deadZone}, {"maxScreenRatio", maxScreen},
                                    {"outsideDeadZoneRatio", outsideDeadZone}},
                       *j, "joystick", errors);
    EXPECT_TRUE(errors.empty());
    return j;
}

TEST(JoystickController, StrengthGrowsFromTheDeadZoneToTheFullRadius) {
    struct Case {
        Vector2 finger;  // relative to the centre, pixels
        float ratio;
        Vector2 move;
    };
    // Dead zone 100 pixels, full strength at 300.
    const Case cases[] = {
        {{100.f, 0.f}, 0.f, {0.f, 0.f}},     {{50.f, 0.f}, 0.f, {0.f, 0.f}},
        {{0.f, 200.f}, 0.5f, {0.f, 0.5f}},   {{-120.f, -160.f}, 0.5f, {-0.3f, -0.4f}},
        {{300.f, 0.f}, 1.f, {1.f, 0.f}},     {{0.f, -900.f}, 1.f, {0.f, -1.f}},
    };
    engine::Scene scene;
    JoystickController* j = Joystick(scene, 0.05f, 0.15f, 1.f);
    const Vector3 centre(500.f, 700.f, 0.f);
    for (const Case& c : cases) {
        j->ResetMove(centre);
        const JoystickController::Move m = j->GetMove(centre + Vector3(c.finger, 0.f), H);
        EXPECT_NEAR(m.ratio, c.ratio, 1e-5f) << c.finger.x << ", " << c.finger.y;
        EXPECT_NEAR(m.direction.x, c.move.x, 1e-5f);
        EXPECT_NEAR(m.direction.y, c.move.y, 1e-5f);
        EXPECT_EQ(j->lastMove(), m.direction);
    }
    j->ResetMove(centre);
    EXPECT_EQ(j->lastMove(), Vector2(0.f, 0.f));
    EXPECT_EQ(j->refMouse(), Vector2(500.f, 700.f));
}

TEST(JoystickController, TheCentreFollowsAFingerThatRunsBeyondTheOuterRadius) {
    engine::Scene scene;
    JoystickController* j = Joystick(scene, 0.05f, 0.15f, 0.1f);  // outer radius 200 pixels
    j->ResetMove(Vector3(0.f, 0.f, 0.f));
    JoystickController::Move m = j->GetMove(Vector3(350.f, 0.f, 0.f), H);
    EXPECT_FLOAT_EQ(m.ratio, 1.f);  // measured from where the centre was
    EXPECT_EQ(j->refMouse(), Vector2(150.f, 0.f));  // 200 pixels behind the finger
    m = j->GetMove(Vector3(-50.f, 0.f, 0.f), H);    // 400 pixels back to the left
    EXPECT_FLOAT_EQ(m.ratio, 0.5f);
    EXPECT_NEAR(m.direction.x, -0.5f, 1e-6f);
    EXPECT_EQ(j->refMouse(), Vector2(150.f, 0.f));  // 200 from the finger: not dragged
}

}  // namespace
