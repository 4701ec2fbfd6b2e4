#pragma once
namespace ORV::UvelToolkit {
/// Registers the toolkit's sound and effect components (AudioManager, SFXInstance, FX,
/// FXCamAnimator) and the three game components kept beside them (ButtonClickSound,
/// ButtonSoundsController, SlowmoToggler). RegisterToolkitTypes calls it.
void RegisterAudioEffectTypes();
}  // namespace ORV::UvelToolkit
