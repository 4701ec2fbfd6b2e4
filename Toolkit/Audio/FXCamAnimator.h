#pragma once
// Sits on the main camera and lets effects shake or kick it through animation triggers.
#include <string_view>

#include "engine/core/Component.h"
#include "engine/render/anim/Animator.h"

namespace ORV::UvelToolkit {

class FXCamAnimator : public engine::Component {
public:
    engine::Ref<engine::Animator> animator;  // set in the scene

    FXCamAnimator() = default;
    FXCamAnimator(const FXCamAnimator& other) : engine::Component(other), animator(other.animator) {}

    template <class V> void Visit(V& v) { v("animator", animator); }

    /// Fires the animation trigger `trigger` on `animator` (a warning when there is none).
    void Trigger(std::string_view trigger);
};

}  // namespace ORV::UvelToolkit
