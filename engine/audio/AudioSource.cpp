/*
 * Drives one borrowed back-end voice from the source's public fields. Play gets a voice, pushes
 * every setting and starts it; after each frame Sync pushes just the settings that differ from the
 * last ones sent. The pool can take the voice back between calls, so the lease is checked through
 * Voice(), which gives 0 once it is stale, before the back end is used.
 */
#include "engine/audio/AudioSource.h"

#include <algorithm>

#include "engine/audio/AudioSystem.h"
#include "engine/core/Log.h"

namespace engine {

namespace {
constexpr float MIN_PITCH = 0.01f;
constexpr float MAX_PITCH = 10.f;
}  // namespace

// The lease and the sent values keep their defaults: two sources holding one lease would drive and
// release the same voice.
AudioSource::AudioSource(const AudioSource& other)
    : Component(other),
      clip(other.clip),
      outputGroup(other.outputGroup),
      volume(other.volume),
      pitch(other.pitch),
      loop(other.loop),
      playOnCreate(other.playOnCreate) {}

AudioSource::~AudioSource() { ReleaseVoice(); }

AudioVoiceId AudioSource::Voice() const {
    return AudioSystem::Voices().Holds(voice) ? voice.voice : 0;
}

float AudioSource::EffectiveGain() const {
    float g = std::clamp(volume, 0.f, 1.f);
    if (const AudioMixerGroup* group = outputGroup.Get()) g *= group->Gain();
    return std::clamp(g, 0.f, 1.f);
}

// Keeps a live lease, otherwise acquires one. The sent values then go back to ones no setting can
// produce (gain is 0..1, pitch at least 0.01, loop 0 or 1), so the next Sync passes everything to
// the new voice.
bool AudioSource::EnsureVoice() {
    if (Voice() != 0) return true;
    voice = AudioSystem::AcquireVoice();
    sentClip = nullptr;
    sentBuffer = 0;
    sentGain = sentPitch = -1.f;
    sentLoop = -1;
    if (voice.voice == 0) {
        Log::Warning("Audio source on {}: every voice plays a looping sound, the clip is not played", Name());
        return false;
    }
    return true;
}

void AudioSource::ReleaseVoice() {
    AudioSystem::ReleaseVoice(voice);
    voice = {};
}

// The caller must hold a live voice, as the lease is not checked here.
void AudioSource::Sync(bool force) {
    AudioBackend& backend = AudioSystem::Backend();
    const AudioClip* c = clip.Get();
    const std::uint32_t buffer = c ? c->BackendBuffer() : 0;
    // The buffer is compared as well as the clip, because the same clip can come back with a
    // different buffer id.
    if (force || c != sentClip || buffer != sentBuffer) {
        backend.SetBuffer(voice.voice, buffer);  // stops a voice that was playing another clip
        sentClip = c;
        sentBuffer = buffer;
    }
    const float gain = EffectiveGain();
    if (force || gain != sentGain) {
        backend.SetGain(voice.voice, gain);
        sentGain = gain;
    }
    const float p = std::clamp(pitch, MIN_PITCH, MAX_PITCH);
    if (force || p != sentPitch) {
        backend.SetPitch(voice.voice, p);
        sentPitch = p;
    }
    const int l = loop ? 1 : 0;
    if (force || l != sentLoop) {
        backend.SetLooping(voice.voice, loop);
        AudioSystem::Voices().SetLooping(voice, loop);
        sentLoop = l;
    }
}

void AudioSource::Play() {
    if (!GetSceneObjectPtr() || !IsEnabledInScene()) {
        Log::Warning("Cannot play the audio source on {}: it is disabled or its object is inactive", Name());
        return;
    }
    const AudioClip* c = clip.Get();
    if (!c || !c->IsReady()) {
        Stop();
        return;
    }
    if (!EnsureVoice()) return;
    Sync(true);
    if (sentBuffer == 0) return;  // the device refused the clip (already logged)
    AudioSystem::Voices().Started(voice);
    AudioSystem::Backend().Play(voice.voice);
}

void AudioSource::Stop() {
    if (Voice() != 0) AudioSystem::Backend().Stop(voice.voice);
}

bool AudioSource::IsPlaying() const {
    return Voice() != 0 && AudioSystem::Backend().IsPlaying(voice.voice);
}

float AudioSource::Time() const {
    return Voice() != 0 ? AudioSystem::Backend().Offset(voice.voice) : 0.f;
}

void AudioSource::SetTime(float seconds) {
    if (IsPlaying()) AudioSystem::Backend().SetOffset(voice.voice, seconds);
}

void AudioSource::OnEnabled() {
    if (playOnCreate && clip) Play();
}

void AudioSource::OnAfterFrame() {
    if (Voice() != 0) Sync(false);
}

void AudioSource::OnDisabled() { Stop(); }

void AudioSource::OnDestroyed() { ReleaseVoice(); }

}  // namespace engine
