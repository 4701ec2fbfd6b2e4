#pragma once
// The camera rig: it follows the player's racer with a damped lag, each physics step, and stays
// inside the current section's CameraBorder so the view never leaves the course. The rig's own
// placement is the followed point on the ground; the camera sits below it in the rig template,
// behind and above, and the rig's animator swings it round for the win ("IsWin").
//
// The core controller sets the rig up at each warm-up (Setup, with the player and the section's
// border, or with neither), and at the win points it at the player (SetFollowTarget) and sets
// "IsWin" on `anim`.
#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/core/Object.h"
#include "engine/core/Transform.h"
#include "engine/render/Camera.h"
#include "engine/render/anim/Animator.h"
#include "game/race/CameraBorder.h"

class CamController : public engine::Component {
public:
    engine::Ref<engine::Camera> cam;         // the rig's camera
    engine::Ref<engine::Animator> anim;      // the rig's animator; bool parameter "IsWin"
    engine::Ref<engine::Transform> followTarget;  // empty: the rig stays where it is

    /// Starts a level's follow: "IsWin" false, the rig at the origin, then straight onto
    /// `followTarget`'s world position when there is one (no smoothing; the damping's velocity
    /// keeps what it held). Either argument may be null: no target means the rig stays put, no
    /// border means no limit.
    void Setup(engine::Transform* followTarget, CameraBorder* cameraBorder);
    /// Follows `target` from the next physics step on (null: stop following), nothing else.
    void SetFollowTarget(engine::Transform* target) { followTarget = target; }

    CameraBorder* Border() const { return cameraBorder.Get(); }
    const engine::Vector3& PosVelocity() const { return posVelocity; }

    template <class V> void Visit(V& v) {
        v("cam", cam);
        v("smoothTime", smoothTime);
        v("anim", anim);
        v("followTarget", followTarget);
        v("posVelocity", posVelocity);
        v("cameraPositionOffsetForBorders", cameraPositionOffsetForBorders);
        v("cameraBorder", cameraBorder);
    }

protected:
    /// Smooth-damps the rig towards the target's world position over the physics step (all
    /// three axes, no speed limit), then holds it inside the border.
    void OnPhysicsStep() override;

private:
    float smoothTime = 0.2f;                        // seconds, about the time to reach the target
    engine::Vector3 posVelocity{0.f};               // the damping's velocity, kept between steps
    engine::Vector2 cameraPositionOffsetForBorders{5.f, 7.5f};  // how far inside the border: x, z
    engine::Ref<CameraBorder> cameraBorder;         // empty: no limit
};
