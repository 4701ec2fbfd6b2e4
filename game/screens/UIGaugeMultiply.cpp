/*
 * Drives the cursor and the multiplier from one back-and-forth phase of game time. Setup has to
 * run before StartGauge, because it records the start times and end poses that OnPhysicsStep
 * interpolates between. After StopGauge the last multiplier stays readable.
 */
#include "game/screens/UIGaugeMultiply.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Time.h"
#include "engine/core/Transform.h"

namespace {

/// 0 -> 1 -> 0 phase of `t` over sweeps of `duration` (one way per duration).
float PingPongPhase(double t, float duration) {
    // For a duration of 2, t = 1 gives 0.5, t = 2 gives 1, t = 3 gives 0.5 and t = 4 wraps to 0.
    // The duration must be above zero, which both callers check.
    const double length = duration;
    const double m = std::fmod(std::max(t, 0.0), 2.0 * length);
    return static_cast<float>((length - std::fabs(m - length)) / length);
}

}  // namespace

void UIGaugeMultiply::OnCreate() {
    if (engine::SceneObject* c = cursor.Get()) resetRot = c->GetTransform().LocalRotation();
}

void UIGaugeMultiply::Setup() {
    if (started) return;
    engine::SceneObject* c = cursor.Get();
    if (c) c->GetTransform().SetLocalRotation(resetRot);
    started = false;
    startTime = startTimeRotation = engine::Time::GameTime();
    currentTimeMoveRotation = 0.f;
    p1 = c ? c->GetTransform().LocalPosition() : engine::Vector3(0.f);
    P2 = p1 + moveDelta;
    r1 = resetRot;
    R2 = resetRot * engine::math::Euler(rotationDelta);
}

void UIGaugeMultiply::OnPhysicsStep() {
    if (!started) return;
    engine::SceneObject* c = cursor.Get();
    const double now = engine::Time::GameTime();
    if (moveDuration > 0.f) {
        const float u = PingPongPhase(now - startTime, moveDuration);
        // The eased value is clamped, so a curve that overshoots cannot push the cursor past
        // either end. The multiplier is read at the raw phase, not the eased one.
        if (c) c->GetTransform().SetLocalPosition(p1 + (P2 - p1) * engine::math::Clamp01(moveCurve.Evaluate(u)));
        multiplierValue = valueMultiplyWithTime.Evaluate(u);
    }
    if (moveRotationDuration > 0.f) {
        const float w = PingPongPhase(now - startTimeRotation, moveRotationDuration);
        currentTimeMoveRotation += engine::Time::FrameTime();
        if (currentTimeMoveRotation >= moveRotationDuration) currentTimeMoveRotation = 0.f;
        if (c) c->GetTransform().SetLocalRotation(glm::slerp(r1, R2, engine::math::Clamp01(moveCurve.Evaluate(w))));
        multiplierValue = valueMultiplyWithTime.Evaluate(w);
    }
}
