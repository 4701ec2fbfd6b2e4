#pragma once
namespace engine {
/// Registers the audio components (AudioSource, AudioListener) and definition assets
/// (AudioMixer, AudioClip) with the TypeRegistry. Call once at start-up.
void RegisterAudioTypes();
}  // namespace engine
