#pragma once
// The movement body of every racer. The steering components (the player's joystick, the
// opponents' logic) hand it a direction, a strength and a top speed; it turns them into a target
// velocity, feeds that velocity to the racer's body each physics step through the rope layer's
// body wrapper (so the cable's pull and the racer's own motion are solved together), turns the
// racer towards its motion, keeps it on the ground plane and drives the racer's animator.
//
// Moving while MoveSpeed is not zero and isStoppedTemp is false; held still otherwise. The body's
// velocity is overwritten every physics step by the steering, so a taut or shortening cable
// drags the racer only through the rope solver's coupling with the same body.
#include "engine/core/Math.h"
#include "engine/core/Object.h"
#include "engine/physics/RigidBody.h"
#include "engine/render/anim/Animator.h"
#include "engine/rope/RigidBodyWrapper.h"
#include "game/core/CoreBehaviour.h"

class Walker : public CoreBehaviour {
public:
    engine::Ref<engine::Animator> anim;  // the racer's animator (Character drives it too)
    engine::Ref<engine::RigidBody> body;  // the racer's physical body

private:
    float rotationSpeed = 10.f;  // per physics step the facing turns rotationSpeed x step time of the way
    engine::Ref<lumo::RigidBodyWrapper> bodyLumo;  // found before the first frame, on body's object

public:
    bool isStoppedTemp = false;  // held still whatever the input (short pauses)

    /// Factor on every top speed.
    float SpeedRatio() const { return speedRatio; }
    /// Sets that factor: the core controller paces the opponents per section and level with it.
    void SetSpeedRatio(float ratio) { speedRatio = ratio; }
    /// The target velocity, world units per second, always horizontal.
    const engine::Vector3& MoveSpeed() const { return moveSpeed; }

    /// Sets the target velocity from an input-space direction (moveDir.x is world x, moveDir.y
    /// world z; z should be 0), an input strength `ratio` in [0, 1] and a top speed (world units
    /// per second). A strength of 0.01 or less stops the racer. The direction is normalised; the
    /// strength goes through the game definition's moveSpeedCurve. Sets the animator's
    /// "MoveSpeed", "MoveSpeedForward" and "MoveSpeedLateral" (the last two relative to the
    /// top speed). Fails the callback without a CoreDefProvider above.
    void InputMove(engine::Vector3 moveDir, float ratio, float maxMoveSpeed);
    /// MoveSpeed = 0 and "MoveSpeed" = 0; the other two parameters keep their values.
    void StopMove();
    /// The target velocity (not the body's measured one).
    engine::Vector3 GetVelocity() const { return moveSpeed; }

    template <class V> void Visit(V& v) {
        v("anim", anim);
        v("body", body);
        v("rotationSpeed", rotationSpeed);
        v("isStoppedTemp", isStoppedTemp);
    }

protected:
    void OnFirstFrame() override;
    /// Velocity, facing and ground clamp.
    void OnPhysicsStep() override;

private:
    void SetAnimFloat(const char* name, float value);

    float speedRatio = 1.f;
    engine::Vector3 moveSpeed{0.f};
    bool warnedFlatCurve = false;
};
