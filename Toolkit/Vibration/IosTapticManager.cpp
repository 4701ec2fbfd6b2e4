/*
 * Forwards each feedback request to the engine's iOS haptics functions, keeping no state of its
 * own.
 */
#include "Toolkit/Vibration/IosTapticManager.h"

namespace ORV::UvelToolkit::Vibration {

// The enum's numeric value is what gets passed on, so renumbering changes the request.
void IosTapticManager::Notification(NotificationFeedback feedback) { engine::ios::HapticNotification(static_cast<int>(feedback)); }
void IosTapticManager::Impact(ImpactFeedback feedback) { engine::ios::HapticImpact(static_cast<int>(feedback)); }
void IosTapticManager::Selection() { engine::ios::HapticSelection(); }
bool IosTapticManager::IsSupport() { return engine::ios::HapticsSupported(); }

}  // namespace ORV::UvelToolkit::Vibration
