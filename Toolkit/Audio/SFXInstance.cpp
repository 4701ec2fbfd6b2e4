/*
 * Ends a sound object's life and sets its pitch. OnFrame polls the source and destroys the whole
 * object, not just this component, once nothing is playing. The scale method only sums semitones
 * and leaves the pitch to the semitone method.
 */
#include "Toolkit/Audio/SFXInstance.h"

#include <cmath>

#include "Toolkit/ComponentsUtils.h"
#include "engine/core/Log.h"

namespace ORV::UvelToolkit {

void SFXInstance::OnCreate() {
    ComponentsUtils::GetRequiredComponent(*this, audioSource);
}

void SFXInstance::OnFrame() {
    if (!autoDestroyOnEnd) return;
    engine::AudioSource* source = audioSource.Get();
    // A missing source counts as ended, so such an object does not linger.
    if (!source || !source->IsPlaying()) engine::SceneObject::Destroy(&GetSceneObject());
}

void SFXInstance::OnDisabled() {
    if (autoDestroyOnEnd) engine::SceneObject::Destroy(&GetSceneObject());
}

void SFXInstance::RisingPitchShiftingSemiTone(int semitoneCount) {
    engine::AudioSource* source = audioSource.Get();
    if (!source) {
        engine::Log::Warning("SFXInstance on {} has no audio source to shift", Name());
        return;
    }
    // Computed from the count alone, so calls do not add up: 2 gives 1.1236 each time.
    source->pitch = std::pow(SEMITONE_RATIO, static_cast<float>(semitoneCount));
}

void SFXInstance::RisingPitchShiftingScale(std::span<const int> scale, int count) {
    if (scale.empty() && count > 0) {
        engine::Log::Warning("SFXInstance on {}: cannot shift the pitch along an empty scale", Name());
        return;
    }
    int semitones = 0;
    // Nine steps of majorScale give 12 for the full round plus 2 + 2, so 16 semitones.
    for (int i = 0; i < count; ++i) semitones += scale[static_cast<size_t>(i) % scale.size()];
    RisingPitchShiftingSemiTone(semitones);
}

}  // namespace ORV::UvelToolkit
