// A game controller's stick on the pack's own floating joystick: a full push runs at full
// strength and never drags the joystick's centre, whatever the window's shape, and a lighter
// push runs slower. A change of the racer's joystick ratios that breaks this shows here.
#include <gtest/gtest.h>

#include <SDL.h>

#include <cmath>

#include "PackFixture.h"
#include "engine/platform/SdlInputSource.h"
#include "game/race/JoystickController.h"

namespace {

using engine::Vector2;
using engine::Vector3;

SDL_Event Axis(Uint8 axis, float deflection) {
    SDL_Event e{};
    e.type = SDL_CONTROLLERAXISMOTION;
    e.caxis.which = 3;
    e.caxis.axis = axis;
    e.caxis.value = static_cast<Sint16>(std::lround(deflection * 32767.f));
    return e;
}

class GamepadSteering : public packtest::PackScene {};

TEST_F(GamepadSteering, TheStickRunsThePacksJoystickLikeAFinger) {
    engine::SceneObject* racer = Place("props/racer_player.json");
    ASSERT_TRUE(racer);
    JoystickController* joystick = racer->FindInDescendants<JoystickController>(true);
    ASSERT_TRUE(joystick);

    struct Case {
        Vector2 screen;     // pixels
        Vector2 stick;      // deflection, y up
        float low, high;    // the strength expected
    };
    const Case cases[] = {
        {{540.f, 960.f}, {1.f, 0.f}, 1.f, 1.f},       {{540.f, 960.f}, {0.f, -1.f}, 1.f, 1.f},
        {{540.f, 960.f}, {-0.7071f, 0.7071f}, 1.f, 1.f},
        {{1920.f, 1080.f}, {1.f, 0.f}, 1.f, 1.f},     {{1080.f, 2400.f}, {0.f, 1.f}, 1.f, 1.f},
        {{540.f, 960.f}, {0.5f, 0.f}, 0.3f, 0.8f},    {{1920.f, 1080.f}, {0.f, 0.35f}, 0.05f, 0.6f},
    };
    for (const Case& c : cases) {
        engine::SdlInputSource source;
        source.SetScreenSize(c.screen);
        source.HandleEvent(Axis(SDL_CONTROLLER_AXIS_LEFTX, c.stick.x));
        source.HandleEvent(Axis(SDL_CONTROLLER_AXIS_LEFTY, -c.stick.y));  // SDL's y points down
        source.Update();
        ASSERT_EQ(source.TouchCount(), 1);
        const engine::Touch down = source.GetTouch(0);
        joystick->ResetMove(Vector3(down.position, 0.f));
        const Vector2 centre = joystick->refMouse();
        // Held for a few frames: the reading stays, the centre stays.
        for (int frame = 0; frame < 3; ++frame) {
            source.Update();
            const engine::Touch t = source.GetTouch(0);
            const JoystickController::Move m = joystick->GetMove(Vector3(t.position, 0.f), c.screen.y);
            EXPECT_GE(m.ratio, c.low - 1e-4f) << c.screen.x << "x" << c.screen.y << " stick " << c.stick.x << "," << c.stick.y;
            EXPECT_LE(m.ratio, c.high + 1e-4f) << c.screen.x << "x" << c.screen.y << " stick " << c.stick.x << "," << c.stick.y;
            EXPECT_EQ(joystick->refMouse(), centre) << "the centre was dragged on " << c.screen.x << "x" << c.screen.y;
            if (m.ratio > 0.f) {
                const Vector2 dir = glm::normalize(m.direction);
                EXPECT_NEAR(glm::dot(dir, glm::normalize(c.stick)), 1.f, 1e-3f) << "steers where the stick points";
            }
        }
    }
}

}  // namespace
