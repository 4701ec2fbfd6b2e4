#pragma once
// The iOS haptic engine as the toolkit's haptics wrapper reaches it. This build has no haptic
// engine: every call does nothing and IsSupported() is false, so callers fall back to the
// Android vibrator path (which the desktop turns into gamepad rumble).
namespace engine::ios {

/// Notification feedback: 0 success, 1 warning, 2 error.
void HapticNotification(int type);
/// Impact feedback: 0 light, 1 medium, 2 heavy.
void HapticImpact(int style);
void HapticSelection();
bool HapticsSupported();

}  // namespace engine::ios
