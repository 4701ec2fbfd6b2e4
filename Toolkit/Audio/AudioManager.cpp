#include "Toolkit/Audio/AudioManager.h"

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
    if (engine::AudioSource* n = newSource.Get()) n->Play();
    float t = 0.f;
    while (t < duration) {
        if (engine::AudioSource* p = prevSource.Get()) p->volume = 1.f - t / duration;
        if (engine::AudioSource* n = newSource.Get()) n->volume = t / duration;
        co_await engine::EndOfFrame();
        t += engine::Time::FrameTime();
    }
    if (engine::AudioSource* p = prevSource.Get()) p->Stop();
    crossFadeCoroutine = 0;
}

}  // namespace ORV::UvelToolkit
