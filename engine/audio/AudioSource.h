#pragma once
// Plays a clip: volume, pitch, loop and the mixer group it goes through. Every source is
// two-dimensional (heard the same wherever it stands).
//
// The fields may be changed at any time; a playing source hands the changes to the back end
// after each frame (only what changed), and Play hands over everything first. Its gain at the
// back end is `volume` times the gain of its output group chain. A source plays when it is
// created (and whenever it is enabled again) if `playOnCreate` is set and it has a clip; it
// stops when it is disabled or destroyed.
//
// Its voice is borrowed from the audio system's pool at Play and handed back when the source is
// destroyed. A pool short of voices may take back one whose sound has ended, or the oldest
// one-shot: the source then reads as stopped, as if its sound had ended.
#include <cstdint>

#include "engine/audio/AudioBackend.h"
#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioMixer.h"
#include "engine/audio/VoicePool.h"
#include "engine/core/Component.h"

namespace engine {

class AudioSource : public Component {
public:
    Ref<AudioClip> clip;
    AudioMixerGroupRef outputGroup;  // empty: heard at its own volume only
    float volume = 1.f;              // linear, 0..1
    float pitch = 1.f;               // playback rate [Limit: 0.01..10]
    bool loop = false;
    bool playOnCreate = true;

    AudioSource() = default;
    /// The copy has the settings and no voice; it is not playing.
    AudioSource(const AudioSource& other);
    ~AudioSource() override;

    template <class V> void Visit(V& v) {
        v("clip", clip);
        v("outputGroup", outputGroup);
        v("volume", volume);
        v("pitch", pitch);
        v("loop", loop);
        v("playOnCreate", playOnCreate);
    }

    /// Starts the clip from its beginning (restarts it when playing). Without a clip, or while
    /// disabled, nothing plays; a source outside any active object warns and does nothing.
    void Play();
    void Stop();
    bool IsPlaying() const;
    /// Seconds into the clip (0 when stopped).
    float Time() const;
    /// Seeks within the clip (clamped to its length); only while playing.
    void SetTime(float seconds);

    /// The back end's voice (0 while there is none): for tests and tools.
    AudioVoiceId Voice() const;
    /// Gain that reaches the back end: volume times the group chain, 0..1.
    float EffectiveGain() const;

protected:
    void OnEnabled() override;
    void OnAfterFrame() override;
    void OnDisabled() override;
    void OnDestroyed() override;

private:
    bool EnsureVoice();
    void ReleaseVoice();
    /// Hands changed settings to the back end (all of them when `force`).
    void Sync(bool force);

    VoiceLease voice;  // borrowed from the audio system's pool when it plays
    // What the back end was last given.
    const AudioClip* sentClip = nullptr;
    std::uint32_t sentBuffer = 0;
    float sentGain = -1.f;
    float sentPitch = -1.f;
    int sentLoop = -1;
};

}  // namespace engine
