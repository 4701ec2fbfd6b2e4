#pragma once
// Minimal stand-in, replaced by the camera branch: the camera rig's interface as the core
// controller uses it (what to follow, within which border, and the win animation's "IsWin").
// It stores what it is given and follows nothing.
#include "engine/core/Component.h"
#include "engine/core/Object.h"
#include "engine/core/Transform.h"
#include "engine/render/anim/Animator.h"
#include "game/race/CameraBorder.h"

class CamController : public engine::Component {
public:
    engine::Ref<engine::Animator> anim;  // bool parameter "IsWin"

    /// Follows `followTarget` (null: stays put) within `cameraBorder` (null: no limit); "IsWin"
    /// goes back to false.
    void Setup(engine::Transform* followTarget, CameraBorder* cameraBorder);
    /// Sets the follow target directly, without Setup.
    void SetFollowTarget(engine::Transform* target);

    template <class V> void Visit(V& v) { v("anim", anim); }

private:
    engine::Ref<engine::Transform> followTarget;
    engine::Ref<CameraBorder> cameraBorder;
};
