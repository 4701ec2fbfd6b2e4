#pragma once
// The iOS haptic engine. There is none on this platform: every call does nothing and
// IsSupport() is false.
#include <cstdint>

#include "engine/platform/IosHaptics.h"

namespace ORV::UvelToolkit::Vibration {

class IosTapticManager {
public:
    enum class NotificationFeedback : std::int32_t { Success = 0, Warning = 1, Error = 2 };
    enum class ImpactFeedback : std::int32_t { Light = 0, Medium = 1, Heavy = 2 };

    static void Notification(NotificationFeedback feedback);
    static void Impact(ImpactFeedback feedback);
    static void Selection();
    static bool IsSupport();
};

}  // namespace ORV::UvelToolkit::Vibration
