/*
 * Turns a pulse strength into a duration and amplitude and plays it as an Android one-shot. A
 * request passes the global switch, then the repeat filter, and only a pulse that gets through
 * updates the time and type the filter compares with.
 */
#include "Toolkit/Vibration/VibrationManager.h"

#include "Toolkit/Vibration/AndroidVibrationManager.h"
#include "engine/core/Log.h"
#include "engine/core/Time.h"

namespace ORV::UvelToolkit::Vibration {

const char* VibrationManager::TypeName(VibrationType type) {
    switch (type) {
        case VibrationType::SMALL: return "SMALL";
        case VibrationType::MEDIUM: return "MEDIUM";
        case VibrationType::BIG: return "BIG";
    }
    return "UNKNOWN";
}

void VibrationManager::Vibrate(VibrationType type) {
    if (!Enabled) {
        if (LogEnabled) engine::Log::Info("Vibration disabled");
        return;
    }
    const float now = static_cast<float>(engine::Time::GameTime());
    const float elapsed = now - lastVibrationFrameTime;
    // With MinDelay 0.1 and a MEDIUM at 10.00 s, a SMALL or MEDIUM at 10.05 is dropped but a BIG
    // plays. The comparison relies on the enum values rising with strength. Dropped requests leave
    // the stored time alone, so a steady stream of them cannot extend the wait.
    if (elapsed < MinDelay && lastVibrationType >= type) {
        if (LogEnabled)
            engine::Log::Info("Vibration ignored (lower or equal type {} / {} and delay not done {}) ", TypeName(type),
                              TypeName(lastVibrationType), elapsed);
        return;
    }
    lastVibrationFrameTime = now;
    lastVibrationType = type;
    std::int64_t length = 0;
    std::int32_t amplitude = -1;
    switch (type) {
        case VibrationType::SMALL: length = AndroidSmallLen; amplitude = AndroidSmallAmplitude; break;
        case VibrationType::MEDIUM: length = AndroidMediumLen; amplitude = AndroidMediumAmplitude; break;
        case VibrationType::BIG: length = AndroidBigLen; amplitude = AndroidBigAmplitude; break;
    }
    AndroidVibrationManager::CreateOneShot(length, amplitude);
    if (LogEnabled) engine::Log::Info("Vibrate {}", TypeName(type));
}

// These values repeat the header's initialisers by hand, so a changed default must be changed in
// both places.
void VibrationManager::ResetState() {
    Enabled = true;
    MinDelay = 0.1f;
    AndroidSmallLen = 25;
    AndroidSmallAmplitude = 64;
    AndroidMediumLen = 100;
    AndroidMediumAmplitude = 128;
    AndroidBigLen = 300;
    AndroidBigAmplitude = -1;
    LogEnabled = true;
    lastVibrationFrameTime = -1.f;
    lastVibrationType = VibrationType::SMALL;
}

}  // namespace ORV::UvelToolkit::Vibration
