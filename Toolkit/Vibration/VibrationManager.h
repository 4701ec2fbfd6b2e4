#pragma once
// Short haptic pulses in three strengths, with a global switch and a rule that drops a pulse
// when a stronger or equal one played less than MinDelay seconds of game time ago.
#include <cstdint>

namespace ORV::UvelToolkit::Vibration {

class VibrationManager {
public:
    enum class VibrationType : std::int32_t { SMALL = 0, MEDIUM = 1, BIG = 2 };

    static inline bool Enabled = true;
    static inline float MinDelay = 0.1f;  // seconds of game time
    static inline std::int64_t AndroidSmallLen = 25;   // milliseconds
    static inline std::int32_t AndroidSmallAmplitude = 64;
    static inline std::int64_t AndroidMediumLen = 100;
    static inline std::int32_t AndroidMediumAmplitude = 128;
    static inline std::int64_t AndroidBigLen = 300;
    static inline std::int32_t AndroidBigAmplitude = -1;  // the device's default amplitude
    static inline bool LogEnabled = true;
    static inline float lastVibrationFrameTime = -1.f;  // game time of the last pulse played
    static inline VibrationType lastVibrationType = VibrationType::SMALL;

    static void Vibrate(VibrationType type);
    static const char* TypeName(VibrationType type);
    /// Back to the defaults above (tests).
    static void ResetState();
};

}  // namespace ORV::UvelToolkit::Vibration
