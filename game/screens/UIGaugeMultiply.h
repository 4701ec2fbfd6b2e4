#pragma once
// The victory screen's swinging multiplier: a cursor that travels back and forth along
// moveDelta and / or swings back and forth through rotationDelta, each on game time in physics
// steps, while the multiplier is read off valueMultiplyWithTime at the cursor's phase (0 at the
// start of a sweep, 1 at its end). With both motions on, the swing's value is the one kept.
//
// Setup() takes the cursor's current local position as the start of the travel and restores
// only its rest rotation, so a gauge that travels starts each later victory where it last
// stopped; a gauge that only swings starts from its rest rotation every time.
#include "engine/assets/AnimationCurve.h"
#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/core/SceneObject.h"

class UIGaugeMultiply : public engine::Component {
public:
    engine::Ref<engine::SceneObject> cursor;         // the needle that moves
    engine::AnimationCurve valueMultiplyWithTime;    // phase (0..1) -> multiplier
    engine::Vector3 moveDelta{0.f};                  // travel of the cursor's local position
    engine::AnimationCurve moveCurve;                // easing of the travel and the swing by phase
    float moveDuration = 0.f;                        // seconds of one sweep of the travel; 0: none
    float moveRotationDuration = 0.f;                // seconds of one sweep of the swing; 0: none
    engine::Vector3 rotationDelta{0.f};              // Euler degrees of the swing from rest

    engine::Vector3 p1{0.f}, P2{0.f};                // start and end of the travel
    engine::Quaternion r1{1.f, 0.f, 0.f, 0.f}, R2{1.f, 0.f, 0.f, 0.f};  // start and end of the swing
    double startTime = 0.0, startTimeRotation = 0.0;  // game time the travel and the swing began
    float currentTimeMoveRotation = 0.f;             // time within the current swing
    engine::Quaternion resetRot{1.f, 0.f, 0.f, 0.f};  // the cursor's rest rotation

    template <class V> void Visit(V& v) {
        v("cursor", cursor);
        v("valueMultiplyWithTime", valueMultiplyWithTime);
        v("moveDelta", moveDelta);
        v("moveCurve", moveCurve);
        v("moveDuration", moveDuration);
        v("moveRotationDuration", moveRotationDuration);
        v("rotationDelta", rotationDelta);
    }

    bool Started() const { return started; }
    float MultiplierValue() const { return multiplierValue; }

    /// Ready for a new sweep (nothing while moving): rest rotation, start times now, the travel
    /// from where the cursor stands.
    void Setup();
    void StartGauge() { started = true; }
    void StopGauge() { started = false; }

protected:
    /// The rest rotation is the cursor's rotation at creation.
    void OnCreate() override;
    void OnPhysicsStep() override;
    void OnDisabled() override { started = false; }

private:
    bool started = false;
    float multiplierValue = 0.f;
};
