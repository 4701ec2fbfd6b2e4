/*
 * Drives the Android vibrator through Java calls, choosing the call form by SDK level. Below 26
 * the service gets raw durations; from 26 on a VibrationEffect is built first and handed to it.
 * The calls share one lazily filled cache, reached through State(), which looks up the service on
 * first use.
 */
#include "Toolkit/Vibration/AndroidVibrationManager.h"

#include <optional>

#include "engine/platform/Android.h"

namespace ORV::UvelToolkit {

namespace {
using engine::android::JavaClass;
using engine::android::JavaObject;

// An empty optional means not asked yet, which keeps a cached false or 0 distinct from a missing
// value.
struct Cache {
    bool setUp = false;
    JavaObject vibrator;
    std::optional<JavaClass> vibrationEffectClass;
    std::optional<std::int32_t> defaultAmplitude;
    std::optional<bool> hasVibrator;
    std::optional<bool> hasAmplitudeControl;
    std::optional<std::int32_t> sdkInt;
};

Cache& State() {
    static Cache cache;
    if (!cache.setUp) {
        // Set before the lookup, so a missing activity is not retried on later calls; the vibrator
        // then stays unset until ResetCache.
        cache.setUp = true;
        JavaClass player(engine::android::PLAYER_CLASS);
        JavaObject activity = player.GetStatic<JavaObject>("currentActivity");
        if (!activity.IsNull()) cache.vibrator = activity.Call<JavaObject>("getSystemService", "vibrator");
    }
    return cache;
}

std::int32_t GetSDKInt() {
    Cache& c = State();
    if (!c.sdkInt) c.sdkInt = JavaClass("android.os.Build$VERSION").GetStatic<std::int32_t>("SDK_INT");
    return *c.sdkInt;
}

// Reached only from the branches for SDK 26 and up: the Java class does not exist on older
// systems.
const JavaClass& GetVibrationEffectClass() {
    Cache& c = State();
    if (!c.vibrationEffectClass) c.vibrationEffectClass.emplace("android.os.VibrationEffect");
    return *c.vibrationEffectClass;
}

std::int32_t GetDefaultAmplitude() {
    Cache& c = State();
    if (!c.defaultAmplitude) c.defaultAmplitude = GetVibrationEffectClass().GetStatic<std::int32_t>("DEFAULT_AMPLITUDE");
    return *c.defaultAmplitude;
}

// The argument types select the Java overload, so durations must stay 64-bit and amplitudes 32-bit
// to match its long and int parameters.
template <class... A>
void CreateVibrationEffect(const char* function, const A&... args) {
    JavaObject effect = GetVibrationEffectClass().CallStatic<JavaObject>(function, args...);
    State().vibrator.Call("vibrate", effect);
}

void OldVibrate(std::int64_t milliseconds) { State().vibrator.Call("vibrate", milliseconds); }
void OldVibrate(const std::vector<std::int64_t>& pattern, std::int32_t repeat) {
    State().vibrator.Call("vibrate", pattern, repeat);
}
}  // namespace

void AndroidVibrationManager::CreateOneShot(std::int64_t milliseconds, std::int32_t amplitude) {
    // The old call has no amplitude parameter, so the strength is dropped here and only the
    // duration counts.
    if (GetSDKInt() < 26) OldVibrate(milliseconds);
    else CreateVibrationEffect("createOneShot", milliseconds, amplitude);
}

void AndroidVibrationManager::CreateOneShot(std::int64_t milliseconds) {
    if (GetSDKInt() < 26) OldVibrate(milliseconds);
    else CreateOneShot(milliseconds, GetDefaultAmplitude());
}

void AndroidVibrationManager::CreateWaveform(const std::vector<std::int64_t>& timings, std::int32_t repeat) {
    if (GetSDKInt() < 26) OldVibrate(timings, repeat);
    else CreateVibrationEffect("createWaveform", timings, repeat);
}

void AndroidVibrationManager::CreateWaveform(const std::vector<std::int64_t>& timings,
                                             const std::vector<std::int32_t>& amplitudes, std::int32_t repeat) {
    // Amplitudes are dropped below 26; the timings alone still give the on and off rhythm.
    if (GetSDKInt() < 26) OldVibrate(timings, repeat);
    else CreateVibrationEffect("createWaveform", timings, amplitudes, repeat);
}

bool AndroidVibrationManager::HasVibrator() {
    Cache& c = State();
    if (!c.hasVibrator) c.hasVibrator = c.vibrator.Call<bool>("hasVibrator");
    return *c.hasVibrator;
}

bool AndroidVibrationManager::HasAmplituideControl() {
    Cache& c = State();
    // The SDK test must come first: hasAmplitudeControl was added in 26, and the short circuit
    // keeps older systems from calling it.
    if (!c.hasAmplitudeControl) c.hasAmplitudeControl = GetSDKInt() >= 26 && c.vibrator.Call<bool>("hasAmplitudeControl");
    return *c.hasAmplitudeControl;
}

void AndroidVibrationManager::Cancel() { State().vibrator.Call("cancel"); }

// The fresh cache has setUp false, so the next use looks the service up again.
void AndroidVibrationManager::ResetCache() { State() = Cache{}; }

}  // namespace ORV::UvelToolkit
