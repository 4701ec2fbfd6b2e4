/*
 * Implements the haptic calls as no-ops and reports no support.
 */
#include "engine/platform/IosHaptics.h"

namespace engine::ios {

void HapticNotification(int) {}
void HapticImpact(int) {}
void HapticSelection() {}
bool HapticsSupported() { return false; }

}  // namespace engine::ios
