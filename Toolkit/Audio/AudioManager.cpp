#include "Toolkit/Audio/AudioManager.h"

#include <algorithm>

#include "engine/core/Log.h"
#include "engine/core/Time.h"

namespace ORV::UvelToolkit {

AudioManager::AudioManager(const AudioManager& other)
    : engine::Component(other),
      mixer(other.mixer),
      listener(other.listener),
      sfxVolumeParamName(other.sfxVolumeParamName),
      musicVolumeParamName(other.musicVolumeParamName) {}

void AudioManager::Setup(bool masterEnabled, bool sfxEnabled, bool musicEnabled) {
    SetMasterEnabled(masterEnabled);
    SetMusicEnabled(musicEnabled);
    SetSFXEnabled(sfxEnabled);
}

void AudioManager::SetMasterEnabled(bool enabled) {
    if (engine::AudioListener* l = listener.Get()) l->SetEnabled(enabled);
}

void AudioManager::SetMusicEnabled(bool enabled) { SetGroupEnabled(musicVolumeParamName, enabled); }

void AudioManager::SetSFXEnabled(bool enabled) { SetGroupEnabled(sfxVolumeParamName, enabled); }

void AudioManager::SetGroupEnabled(const std::string& paramName, bool enabled) {
    engine::AudioMixer* m = mixer.Get();
    if (!m) {
        engine::Log::Warning("AudioManager on {} has no mixer: cannot switch \"{}\"", Name(), paramName);
        return;
    }
    m->SetFloat(paramName, enabled ? ENABLED_DECIBELS : DISABLED_DECIBELS);  // warns for an unknown name
}

void AudioManager::StopCurrentMusic() {
    if (engine::AudioSource* s = currentMusicSource.Get()) s->Stop();
    currentMusicSource = nullptr;
}

void AudioManager::PlayMusic(engine::AudioSource* source) {
    StopCrossFade();
    StopCurrentMusic();
    if (!source) return;
    source->volume = 1.f;
    source->Play();
    currentMusicSource = source;
}

void AudioManager::CrossFadeMusic(engine::AudioSource* newSource, float duration) {
    StopCrossFade();
    engine::Ref<engine::AudioSource> previous = currentMusicSource;
    if (previous.Get() == newSource) previous = nullptr;  // a fade into itself must not stop it at the end
    currentMusicSource = newSource;
    // The routine runs up to its first wait at once; one that ends there returns 0.
    crossFadeCoroutine = StartRoutine(CrossFadeCoroutine(previous, newSource, duration));
}

void AudioManager::StopCrossFade() {
    if (crossFadeCoroutine != 0) StopRoutine(crossFadeCoroutine);
    crossFadeCoroutine = 0;
}

engine::Routine AudioManager::CrossFadeCoroutine(engine::Ref<engine::AudioSource> prevSource,
                                                 engine::Ref<engine::AudioSource> newSource, float duration) {
    // Each source moves from where it is now: a fade that cuts another short (back to the menu
    // while the race's music is still coming in) carries on from the volumes reached instead of
    // jumping, and a source that is already heard is not restarted.
    float newFrom = 0.f;
    if (engine::AudioSource* n = newSource.Get()) {
        if (n->IsPlaying()) newFrom = std::clamp(n->volume, 0.f, 1.f);
        else n->Play();
    }
    const engine::AudioSource* p0 = prevSource.Get();
    const float prevFrom = p0 ? std::clamp(p0->volume, 0.f, 1.f) : 0.f;
    float t = 0.f;
    while (t < duration) {
        const float k = t / duration;
        if (engine::AudioSource* p = prevSource.Get()) p->volume = prevFrom * (1.f - k);
        if (engine::AudioSource* n = newSource.Get()) n->volume = newFrom + (1.f - newFrom) * k;
        co_await engine::EndOfFrame();
        t += engine::Time::FrameTime();
    }
    // The loop's last step is one frame short of the end; without this the new music stayed at
    // (duration - frame) / duration, 0.8 for a 0.5 s fade at ten frames a second.
    if (engine::AudioSource* n = newSource.Get()) n->volume = 1.f;
    if (engine::AudioSource* p = prevSource.Get()) {
        p->volume = 0.f;
        p->Stop();
    }
    crossFadeCoroutine = 0;
}

}  // namespace ORV::UvelToolkit
