#pragma once
// The desktop's stand-in for the phone behind the Java bridge (Android.h). It provides:
//
//   org.tetherrace.engine.EnginePlayer   static currentActivity
//   the activity                          getSystemService(String) ("vibrator"), getContentResolver()
//   android.os.Build$VERSION             static int SDK_INT (DeviceSettings::sdkInt, default 33)
//   android.os.VibrationEffect           (SDK 26 and later) static int DEFAULT_AMPLITUDE (-1),
//                                        createOneShot(long, int), createWaveform(long[], int),
//                                        createWaveform(long[], int[], int)
//   the vibrator                          vibrate(long), vibrate(long[], int), vibrate(VibrationEffect)
//                                        (SDK 26+), cancel(), hasVibrator(), hasAmplitudeControl() (SDK 26+)
//   android.provider.Settings$System     static getInt(ContentResolver, String) and
//                                        getInt(ContentResolver, String, int); static String
//                                        ACCELEROMETER_ROTATION
//
// Arguments are checked as the phone checks them (a one-shot needs a positive length and an
// amplitude of -1 or 1..255, a waveform's repeat index must fall inside it...), so a caller that
// would throw on the phone logs an error here.
//
// The vibrator records the calls it accepts (tests read them; the oldest go once
// MAX_RECORDED_CALLS are held) and, when a game controller is
// connected, rumbles it for the pulse's length at the pulse's strength. No controller: no rumble
// and no error.
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "engine/platform/Android.h"

namespace engine::android {

/// What the stand-in device reports. Changes apply to the next call through the bridge.
struct DeviceSettings {
    int32_t sdkInt = 33;
    bool hasVibrator = true;
    bool hasAmplitudeControl = true;
    /// System settings read through Settings$System.getInt. 1 for "accelerometer_rotation" means
    /// the rotation lock is off.
    std::map<std::string, int32_t, std::less<>> systemSettings{{"accelerometer_rotation", 1}};
};

enum class VibratorMethod { VIBRATE_LENGTH, VIBRATE_PATTERN, VIBRATE_EFFECT, CANCEL, HAS_VIBRATOR, HAS_AMPLITUDE_CONTROL };
enum class EffectKind { NONE, ONE_SHOT, WAVEFORM };

/// One call the vibrator accepted.
struct VibratorCall {
    VibratorMethod method = VibratorMethod::CANCEL;
    EffectKind effect = EffectKind::NONE;  // for VIBRATE_EFFECT
    int64_t milliseconds = 0;              // VIBRATE_LENGTH and one-shot effects
    int32_t amplitude = -1;                // one-shot effects: 1..255, or -1 for the default
    JavaLongArray timings;                 // VIBRATE_PATTERN and waveforms (off, on, off, on... for patterns)
    JavaIntArray amplitudes;               // waveforms with amplitudes: one per timing
    int32_t repeat = -1;                   // index to repeat from, -1: play once
    bool rumbled = false;                  // a game controller was rumbled for it
};

class AndroidDevice {
public:
    static DeviceSettings& Settings();
    /// Default settings, no recorded call; bridge objects created before stay usable.
    static void Reset();
    /// The newest calls, oldest first; at most MAX_RECORDED_CALLS.
    static const std::vector<VibratorCall>& VibratorCalls();
    static constexpr size_t MAX_RECORDED_CALLS = 256;
    static void ClearVibratorCalls();
    /// Default strength of a pulse (0..1) on a game controller when the amplitude is the
    /// default one or the device has no amplitude control.
    static constexpr float DEFAULT_RUMBLE_STRENGTH = 0.5f;
};

/// Registers the stand-in classes with the bridge. Called on first use of JavaClass; calling it
/// again puts back classes a test replaced.
void RegisterDesktopClasses();

}  // namespace engine::android
