#pragma once
// The Android vibrator service, reached by name through the device bridge. Values read from the
// system (SDK level, default amplitude, vibrator capabilities) are read once and cached.
#include <cstdint>
#include <vector>

namespace ORV::UvelToolkit {

class AndroidVibrationManager {
public:
    static void CreateOneShot(std::int64_t milliseconds);
    static void CreateOneShot(std::int64_t milliseconds, std::int32_t amplitude);
    static void CreateWaveform(const std::vector<std::int64_t>& timings, std::int32_t repeat);
    static void CreateWaveform(const std::vector<std::int64_t>& timings, const std::vector<std::int32_t>& amplitudes,
                               std::int32_t repeat);
    static bool HasVibrator();
    static bool HasAmplituideControl();
    static void Cancel();
    static bool IsSupport() { return true; }

    /// Forgets the service and every cached value (tests, a device change).
    static void ResetCache();
};

}  // namespace ORV::UvelToolkit
