#pragma once
// A short-lived sound object: an audio source that (by default) destroys its object once the
// sound has ended, or as soon as it is disabled (so a sound under an effect parked in its pool
// goes with it). It can raise the source's pitch by semitones or along a scale.
#include <array>
#include <span>

#include "engine/audio/AudioSource.h"
#include "engine/core/Component.h"

namespace ORV::UvelToolkit {

class SFXInstance : public engine::Component {
public:
    /// Rises of a major scale, in semitones.
    static constexpr std::array<int, 7> majorScale{2, 2, 1, 2, 2, 2, 1};
    /// Up a major scale and back down again.
    static constexpr std::array<int, 14> majorScaleMirrored{2, 2, 1, 2, 2, 2, 1, -1, -2, -2, -2, -1, -2, -2};
    /// Up a major scale, then back to the start.
    static constexpr std::array<int, 7> majorScaleLoop{2, 2, 1, 2, 2, 2, -13};
    static constexpr std::array<int, 10> test{2, 2, 1, -5, 0, 2, 2, 1, 2, -7};

    /// Pitch ratio of one semitone. Deliberately 1.06, a little sharper than the equal-tempered
    /// 1.0595: the chimes are tuned to it.
    static constexpr float SEMITONE_RATIO = 1.06f;

    bool autoDestroyOnEnd = true;
    engine::Ref<engine::AudioSource> audioSource;  // found on the object at creation when empty

    SFXInstance() = default;
    SFXInstance(const SFXInstance& other)
        : engine::Component(other), autoDestroyOnEnd(other.autoDestroyOnEnd), audioSource(other.audioSource) {}

    template <class V> void Visit(V& v) {
        v("autoDestroyOnEnd", autoDestroyOnEnd);
        v("audioSource", audioSource);
    }

    /// Pitch = 1.06 to the power `semitoneCount` (negative lowers it).
    void RisingPitchShiftingSemiTone(int semitoneCount);
    /// Pitch raised by the sum of the first `count` steps of `scale`, wrapping round it
    /// (count 0 gives pitch 1). An empty scale with a count above 0 warns and changes nothing.
    void RisingPitchShiftingScale(std::span<const int> scale, int count);

protected:
    void OnCreate() override;
    void OnFrame() override;
    void OnDisabled() override;
};

}  // namespace ORV::UvelToolkit
