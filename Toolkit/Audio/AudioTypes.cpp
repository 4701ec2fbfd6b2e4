/*
 * Binds each audio and effect component class to a name string in the engine's one shared type
 * registry, through a single function that keeps no state of its own.
 */
#include "Toolkit/Audio/AudioTypes.h"

#include "Toolkit/Audio/AudioManager.h"
#include "Toolkit/Audio/ButtonClickSound.h"
#include "Toolkit/Audio/ButtonSoundsController.h"
#include "Toolkit/Audio/FX.h"
#include "Toolkit/Audio/FXCamAnimator.h"
#include "Toolkit/Audio/SFXInstance.h"
#include "Toolkit/Audio/SlowmoToggler.h"
#include "engine/core/TypeRegistry.h"

namespace ORV::UvelToolkit {

void RegisterAudioEffectTypes() {
    auto& registry = engine::TypeRegistry::Instance();
    registry.Register<AudioManager>("AudioManager");
    registry.Register<SFXInstance>("SFXInstance");
    registry.Register<FX>("FX");
    registry.Register<FXCamAnimator>("FXCamAnimator");
    // The leading :: marks classes that live in the global namespace, unlike the four above.
    registry.Register<::ButtonClickSound>("ButtonClickSound");
    registry.Register<::ButtonSoundsController>("ButtonSoundsController");
    registry.Register<::SlowmoToggler>("SlowmoToggler");
}

}  // namespace ORV::UvelToolkit
