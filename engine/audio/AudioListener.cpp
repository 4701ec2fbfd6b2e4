/*
 * Tells AudioSystem when a listener is enabled or disabled; keeps no state itself.
 */
#include "engine/audio/AudioListener.h"

#include "engine/audio/AudioSystem.h"

namespace engine {

void AudioListener::OnEnabled() { AudioSystem::ListenerEnabled(); }

void AudioListener::OnDisabled() { AudioSystem::ListenerDisabled(); }

}  // namespace engine
