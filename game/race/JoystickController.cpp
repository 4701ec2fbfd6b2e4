/*
 * Turns a finger position into a steering reading relative to a stored centre. ResetMove plants
 * that centre and GetMove may shift it, so a reading depends on the calls before it.
 */
#include "game/race/JoystickController.h"

#include "engine/platform/Input.h"

void JoystickController::ResetMove(engine::Vector3 screenPosition) {
    centre = engine::Vector2(screenPosition.x, screenPosition.y);
    last = engine::Vector2(0.f, 0.f);
}

JoystickController::Move JoystickController::GetMove(engine::Vector3 screenPosition) {
    return GetMove(screenPosition, engine::Input::ScreenSize().y);
}

JoystickController::Move JoystickController::GetMove(engine::Vector3 screenPosition, float screenHeight) {
    const engine::Vector2 finger(screenPosition.x, screenPosition.y);
    const engine::Vector2 delta = finger - centre;
    const float m = glm::length(delta);
    const float maxR = maxScreenRatio * screenHeight;
    const float outR = outsideDeadZoneRatio * screenHeight;
    const float dead = deadZoneRatio * screenHeight;
    // With the finger exactly on the centre, dividing by the zero length would give NaN.
    const engine::Vector2 dir = m > 0.f ? delta / m : engine::Vector2(0.f, 0.f);
    if (m > outR) centre = finger - outR * dir;
    const float range = maxR - dead;
    // With the default ratios and a height of 1000, a finger 85 pixels out gives (85 - 20) / 130 =
    // 0.5.
    const float ratio = range > 0.f ? engine::math::Clamp01((m - dead) / range) : (m > dead ? 1.f : 0.f);
    last = dir * ratio;
    return {last, ratio};
}
