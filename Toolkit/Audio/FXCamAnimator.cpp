/*
 * Passes a named trigger on to the camera's animator, or logs a warning and drops it when none is
 * set.
 */
#include "Toolkit/Audio/FXCamAnimator.h"

#include "engine/core/Log.h"

namespace ORV::UvelToolkit {

void FXCamAnimator::Trigger(std::string_view trigger) {
    engine::Animator* a = animator.Get();
    if (!a) {
        engine::Log::Warning("FXCamAnimator on {} has no animator for the trigger \"{}\"", Name(), trigger);
        return;
    }
    a->SetTrigger(trigger);
}

}  // namespace ORV::UvelToolkit
