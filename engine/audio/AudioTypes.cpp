/*
 * Enters the audio components and assets in the shared type registry, each under its string name,
 * with separate registration calls for components and for assets.
 */
#include "engine/audio/AudioTypes.h"

#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioListener.h"
#include "engine/audio/AudioMixer.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/TypeRegistry.h"

namespace engine {

void RegisterAudioTypes() {
    TypeRegistry& registry = TypeRegistry::Instance();
    registry.Register<AudioSource>("AudioSource");
    registry.Register<AudioListener>("AudioListener");
    registry.RegisterAsset<AudioMixer>("AudioMixer");
    registry.RegisterAsset<AudioClip>("AudioClip");
}

}  // namespace engine
