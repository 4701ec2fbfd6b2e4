// The desktop's stand-in classes behind the Java bridge: see AndroidDevice.h for the list.
#include "engine/platform/AndroidDevice.h"

#include <algorithm>
#include <limits>
#include <utility>

#include "engine/platform/GamepadRumble.h"

namespace engine::android {

namespace {

constexpr int32_t FIRST_EFFECT_SDK = 26;  // VibrationEffect and amplitude control appeared here
constexpr int32_t DEFAULT_AMPLITUDE = -1;
constexpr uint32_t REPEATING_RUMBLE_MS = 0xFFFF;  // a repeating pattern rumbles until cancelled

struct DeviceState {
    DeviceState() { calls.reserve(AndroidDevice::MAX_RECORDED_CALLS); }
    DeviceSettings settings;
    std::vector<VibratorCall> calls;
};

DeviceState& State() {
    static DeviceState s;
    return s;
}

using Args = std::span<const JavaValue>;

template <class... T, size_t... I>
bool MatchAt([[maybe_unused]] Args a, std::index_sequence<I...>) {
    // Get<T>() gives a null pointer when the argument holds another type. The fold stops at the
    // first mismatch, and for an empty type list it is true, which is why the parameter may go
    // unused.
    return ((a[I].template Get<T>() != nullptr) && ...);
}
/// True when `a` holds exactly these Java types, in this order.
template <class... T>
bool Match(Args a) {
    // The size is compared first, so the indexing in MatchAt stays in range. Match<>(a) is thus
    // true only for a call without arguments. Callers rely on a successful Match before they
    // dereference Get<T>() unchecked.
    return a.size() == sizeof...(T) && MatchAt<T...>(a, std::index_sequence_for<T...>{});
}

std::string Refuse(std::string_view exception, std::string_view text) {
    return std::string(exception) + ": " + std::string(text);
}

// A waveform may use 0 for a silent stretch, a one-shot may not. With allowZero false, 0 is
// refused while 1, 255 and -1 pass; -2 and 256 are refused either way.
bool ValidAmplitude(int32_t a, bool allowZero) { return a == DEFAULT_AMPLITUDE || (a >= (allowZero ? 0 : 1) && a <= 255); }

// Maps 1..255 onto the controller's 0..1 range: 51 gives 0.2 and 255 gives 1.0. Without amplitude
// control every value plays at the same default strength.
float StrengthOf(int32_t amplitude) {
    if (amplitude == DEFAULT_AMPLITUDE || !State().settings.hasAmplitudeControl) return AndroidDevice::DEFAULT_RUMBLE_STRENGTH;
    return static_cast<float>(amplitude) / 255.f;
}

// Clamps before narrowing, because a plain cast would wrap: 4294967296 ms would turn into 0,
// whereas here it becomes 4294967295.
uint32_t ClampMs(int64_t ms) {
    return static_cast<uint32_t>(std::clamp<int64_t>(ms, 0, std::numeric_limits<uint32_t>::max()));
}

/// Rumbles for what `call` would play; false when nothing rumbled.
bool Rumble(const VibratorCall& call) {
    // A device set to have no vibrator still accepts and records the call; only the rumble is left
    // out.
    if (!State().settings.hasVibrator) return false;
    int64_t onTime = 0;
    float strength = AndroidDevice::DEFAULT_RUMBLE_STRENGTH;
    switch (call.method) {
        case VibratorMethod::VIBRATE_LENGTH: onTime = call.milliseconds; break;
        case VibratorMethod::VIBRATE_PATTERN:
        case VibratorMethod::VIBRATE_EFFECT:
            // A plain pattern keeps effect at NONE and has no amplitudes, so it falls through to
            // the last branch, together with waveforms made without amplitudes.
            if (call.effect == EffectKind::ONE_SHOT) {
                onTime = call.milliseconds;
                strength = StrengthOf(call.amplitude);
            } else if (!call.amplitudes.empty()) {
                // A controller cannot follow a waveform: play its loud parts back to back at its peak.
                int32_t peak = 0;
                // Timings {0, 100, 50, 200} with amplitudes {0, 80, 0, -1} give 300 ms on time and
                // a peak of 128, since the default amplitude counts as 128 here. Indexing
                // amplitudes by the timing's index holds because CheckWaveform refused arrays of
                // unequal length.
                for (size_t i = 0; i < call.timings.size(); ++i) {
                    if (call.amplitudes[i] == 0) continue;
                    onTime += call.timings[i];
                    peak = std::max(peak, call.amplitudes[i] == DEFAULT_AMPLITUDE ? 128 : call.amplitudes[i]);
                }
                strength = StrengthOf(peak);
            } else {
                // The odd entries are the on times: {0, 100, 50, 200} adds 100 and 200 for 300 ms.
                for (size_t i = 1; i < call.timings.size(); i += 2) onTime += call.timings[i];  // off, on, off, on...
            }
            break;
        default: return false;
    }
    // Covers an empty pattern, one with only an off time, and a waveform whose amplitudes are all
    // 0. It comes before the repeat test, so a silent pattern does not rumble even when it
    // repeats.
    if (onTime <= 0) return false;
    // A repeat index of 0 or more loops the pattern, so its summed length no longer matters and
    // the long fixed rumble is used; cancel ends it through StopGamepadRumble.
    return RumbleGamepad(strength, call.repeat >= 0 ? REPEATING_RUMBLE_MS : ClampMs(onTime));
}

// Takes the call by value, so that it can fill in rumbled and then move the whole entry into the
// record.
void Record(VibratorCall call) {
    call.rumbled = Rumble(call);
    // A whole session pulses thousands of times: keep the newest half when the record is full, so
    // it neither grows without end nor reallocates in the middle of a frame.
    std::vector<VibratorCall>& calls = State().calls;
    // With 256 calls held, the oldest 128 go and the new one becomes the 129th. Positions in the
    // record therefore shift, and an index a reader noted earlier may point at another call
    // afterwards.
    if (calls.size() >= AndroidDevice::MAX_RECORDED_CALLS)
        calls.erase(calls.begin(), calls.begin() + static_cast<std::ptrdiff_t>(AndroidDevice::MAX_RECORDED_CALLS / 2));
    calls.push_back(std::move(call));
}

// ---- objects ------------------------------------------------------------------------------

class VibrationEffectObject : public JavaInstance {
public:
    // Carries the same Java name as VibrationEffectClass below: this is the instance a caller
    // passes to vibrate, the other holds the static methods that make it. A new field here must
    // also be cleared in FreeEffect, or a recycled effect would carry its old value.
    VibrationEffectObject() : JavaInstance("android.os.VibrationEffect") {}
    EffectKind kind = EffectKind::ONE_SHOT;
    int64_t milliseconds = 0;
    int32_t amplitude = DEFAULT_AMPLITUDE;
    JavaLongArray timings;
    JavaIntArray amplitudes;
    int32_t repeat = -1;
};

class VibratorObject : public JavaInstance {
public:
    VibratorObject() : JavaInstance("android.os.SystemVibrator") {}

    // Each accepted branch fills in `call` and falls out to Record at the end. A refused call
    // returns false with error set, and a method not matched goes to the base class; both leave
    // before Record, so neither shows up in the record.
    bool Invoke(std::string_view method, Args a, JavaValue& result, std::string& error) override {
        const DeviceSettings& s = State().settings;
        const bool effects = s.sdkInt >= FIRST_EFFECT_SDK;
        VibratorCall call;
        if (method == "vibrate" && Match<int64_t>(a)) {
            call.method = VibratorMethod::VIBRATE_LENGTH;
            call.milliseconds = *a[0].Get<int64_t>();
        } else if (method == "vibrate" && Match<JavaLongArray, int32_t>(a)) {
            call.method = VibratorMethod::VIBRATE_PATTERN;
            call.timings = *a[0].Get<JavaLongArray>();
            call.repeat = *a[1].Get<int32_t>();
            // For three timings, -1 to 2 are accepted. The size is cast to a signed type because
            // comparing -1 with an unsigned size would turn it into a huge number and refuse every
            // pattern that plays once. An empty pattern passes only with -1.
            if (call.repeat < -1 || call.repeat >= static_cast<int32_t>(call.timings.size())) {
                error = Refuse("ArrayIndexOutOfBoundsException", "repeat index " + std::to_string(call.repeat) +
                                                                     " outside a pattern of " +
                                                                     std::to_string(call.timings.size()));
                return false;
            }
        } else if (method == "vibrate" && effects && Match<JavaObject>(a)) {
            // The cast gives null both for a null Java object and for an object of another class;
            // IsNull then picks the exception that fits.
            auto* effect = dynamic_cast<VibrationEffectObject*>(a[0].Get<JavaObject>()->Instance());
            if (!effect) {
                error = Refuse(a[0].Get<JavaObject>()->IsNull() ? "NullPointerException" : "ClassCastException",
                               "vibrate needs a VibrationEffect, got " + a[0].TypeName());
                return false;
            }
            call.method = VibratorMethod::VIBRATE_EFFECT;
            call.effect = effect->kind;
            call.milliseconds = effect->milliseconds;
            call.amplitude = effect->amplitude;
            call.timings = effect->timings;
            call.amplitudes = effect->amplitudes;
            call.repeat = effect->repeat;
        } else if (method == "cancel" && Match<>(a)) {
            call.method = VibratorMethod::CANCEL;
            // Stops the controller even when the settings report no vibrator. Rumble does nothing
            // for CANCEL, so the recorded call keeps rumbled at false.
            StopGamepadRumble();
        } else if (method == "hasVibrator" && Match<>(a)) {
            call.method = VibratorMethod::HAS_VIBRATOR;
            result = s.hasVibrator;
        } else if (method == "hasAmplitudeControl" && effects && Match<>(a)) {
            call.method = VibratorMethod::HAS_AMPLITUDE_CONTROL;
            // Both settings must hold: a device without a vibrator reports no amplitude control,
            // whatever hasAmplitudeControl says.
            result = s.hasVibrator && s.hasAmplitudeControl;
        } else {
            return JavaInstance::Invoke(method, a, result, error);
        }
        Record(std::move(call));
        return true;
    }
};

class ContentResolverObject : public JavaInstance {
public:
    ContentResolverObject() : JavaInstance("android.content.ContentResolver") {}
};

class ActivityObject : public JavaInstance {
public:
    ActivityObject() : JavaInstance("org.tetherrace.engine.GameActivity") {}

    bool Invoke(std::string_view method, Args a, JavaValue& result, std::string& error) override {
        if (method == "getSystemService" && Match<std::string>(a)) {
            if (*a[0].Get<std::string>() == "vibrator") result = JavaObject(vibrator);
            else result = JavaObject();  // as the phone answers for a service it does not have
            return true;
        }
        if (method == "getContentResolver" && Match<>(a)) {
            result = JavaObject(resolver);
            return true;
        }
        return JavaInstance::Invoke(method, a, result, error);
    }

private:
    // Made once with the activity, so repeated getSystemService calls hand out the same vibrator
    // object instead of a new one each time.
    std::shared_ptr<VibratorObject> vibrator = std::make_shared<VibratorObject>();
    std::shared_ptr<ContentResolverObject> resolver = std::make_shared<ContentResolverObject>();
};

// ---- classes ------------------------------------------------------------------------------

class PlayerClass : public JavaInstance {
public:
    PlayerClass() : JavaInstance(PLAYER_CLASS) {}
    bool GetField(std::string_view field, JavaValue& result, std::string& error) override {
        if (field == "currentActivity") {
            result = JavaObject(activity);
            return true;
        }
        return JavaInstance::GetField(field, result, error);
    }

private:
    std::shared_ptr<ActivityObject> activity = std::make_shared<ActivityObject>();
};

class BuildVersionClass : public JavaInstance {
public:
    BuildVersionClass() : JavaInstance("android.os.Build$VERSION") {}
    bool GetField(std::string_view field, JavaValue& result, std::string& error) override {
        if (field == "SDK_INT") {
            // Read from the settings at each access, so a test can change sdkInt without
            // registering the class again.
            result = State().settings.sdkInt;
            return true;
        }
        return JavaInstance::GetField(field, result, error);
    }
};

class VibrationEffectClass : public JavaInstance {
public:
    VibrationEffectClass() : JavaInstance("android.os.VibrationEffect") {}

    // Follows the settings as they are now: with sdkInt at 25 the class is reported as absent, at
    // 26 as present.
    bool IsAvailable() const override { return State().settings.sdkInt >= FIRST_EFFECT_SDK; }

    bool GetField(std::string_view field, JavaValue& result, std::string& error) override {
        if (field == "DEFAULT_AMPLITUDE") {
            result = DEFAULT_AMPLITUDE;
            return true;
        }
        return JavaInstance::GetField(field, result, error);
    }

    bool Invoke(std::string_view method, Args a, JavaValue& result, std::string& error) override {
        // The arguments are written into the effect first and checked afterwards. When a check
        // fails, the local pointer is dropped and a listed effect becomes free again; FreeEffect
        // clears it before its next use, so rejected values do not leak into a later effect.
        std::shared_ptr<VibrationEffectObject> effect = FreeEffect();
        if (method == "createOneShot" && Match<int64_t, int32_t>(a)) {
            effect->kind = EffectKind::ONE_SHOT;
            effect->milliseconds = *a[0].Get<int64_t>();
            effect->amplitude = *a[1].Get<int32_t>();
            if (effect->milliseconds <= 0) {
                error = Refuse("IllegalArgumentException", "one-shot length must be positive, got " +
                                                               std::to_string(effect->milliseconds) + " ms");
                return false;
            }
            if (!ValidAmplitude(effect->amplitude, false)) {
                error = Refuse("IllegalArgumentException", "amplitude must be DEFAULT_AMPLITUDE or 1..255, got " +
                                                               std::to_string(effect->amplitude));
                return false;
            }
        } else if (method == "createWaveform" && (Match<JavaLongArray, int32_t>(a) || Match<JavaLongArray, JavaIntArray, int32_t>(a))) {
            effect->kind = EffectKind::WAVEFORM;
            effect->timings = *a[0].Get<JavaLongArray>();
            if (a.size() == 3) effect->amplitudes = *a[1].Get<JavaIntArray>();
            // The repeat index is the last argument in both forms, whether or not an amplitude
            // array stands before it.
            effect->repeat = *a.back().Get<int32_t>();
            // Whether amplitudes were passed is told by the argument count, not by the array's
            // size. An empty array given in the three-argument form is thus refused as a length
            // mismatch instead of passing for a waveform without amplitudes.
            if (!CheckWaveform(*effect, a.size() == 3, error)) return false;
        } else {
            return JavaInstance::Invoke(method, a, result, error);
        }
        result = JavaObject(std::move(effect));
        return true;
    }

private:
    static bool CheckWaveform(const VibrationEffectObject& e, bool withAmplitudes, std::string& error) {
        int64_t total = 0;
        for (int64_t t : e.timings) {
            if (t < 0) {
                error = Refuse("IllegalArgumentException", "waveform timings must not be negative");
                return false;
            }
            total += t;
        }
        // Timings may be 0 one by one, but not all of them: {0, 100} passes and {0, 0} is refused.
        if (e.timings.empty() || total <= 0) {
            error = Refuse("IllegalArgumentException", "waveform must last longer than 0 ms");
            return false;
        }
        if (withAmplitudes) {
            if (e.amplitudes.size() != e.timings.size()) {
                error = Refuse("IllegalArgumentException", "waveform needs one amplitude per timing");
                return false;
            }
            for (int32_t amp : e.amplitudes)
                if (!ValidAmplitude(amp, true)) {
                    error = Refuse("IllegalArgumentException", "amplitude must be DEFAULT_AMPLITUDE or 0..255, got " +
                                                                   std::to_string(amp));
                    return false;
                }
        }
        // The timings are known not to be empty by now, so index 0 is always valid here; with four
        // timings the range is -1 to 3.
        if (e.repeat < -1 || e.repeat >= static_cast<int32_t>(e.timings.size())) {
            error = Refuse("IllegalArgumentException", "repeat index " + std::to_string(e.repeat) + " outside the waveform");
            return false;
        }
        return true;
    }

private:
    // A pulse per button press would otherwise make a new effect object each time. Effects the
    // caller has let go of (only this list still holds them) are handed out again, cleared;
    // their arrays keep their room.
    static constexpr size_t RECYCLED_EFFECTS = 4;
    std::vector<std::shared_ptr<VibrationEffectObject>> recycled;

    std::shared_ptr<VibrationEffectObject> FreeEffect() {
        // The loop must go by reference: a copied pointer would raise the use count to 2, and no
        // effect would ever look free.
        for (std::shared_ptr<VibrationEffectObject>& e : recycled) {
            if (e.use_count() != 1) continue;
            e->kind = EffectKind::ONE_SHOT;
            e->milliseconds = 0;
            e->amplitude = DEFAULT_AMPLITUDE;
            e->timings.clear();
            e->amplitudes.clear();
            e->repeat = -1;
            // Returning copies the pointer, which brings the count to 2 and keeps the effect from
            // being handed out again until the caller lets go.
            return e;
        }
        auto e = std::make_shared<VibrationEffectObject>();
        // When all four listed effects are still in use, the new one is not listed and simply dies
        // with its last holder, so the list stays short.
        if (recycled.size() < RECYCLED_EFFECTS) recycled.push_back(e);
        return e;
    }
};

class SettingsSystemClass : public JavaInstance {
public:
    SettingsSystemClass() : JavaInstance("android.provider.Settings$System") {}

    bool GetField(std::string_view field, JavaValue& result, std::string& error) override {
        if (field == "ACCELEROMETER_ROTATION") {
            result = std::string("accelerometer_rotation");
            return true;
        }
        return JavaInstance::GetField(field, result, error);
    }

    bool Invoke(std::string_view method, Args a, JavaValue& result, std::string& error) override {
        const bool withDefault = Match<JavaObject, std::string, int32_t>(a);
        // Both forms share the code below; withDefault only matters once the name turns out to be
        // missing.
        if (method != "getInt" || !(withDefault || Match<JavaObject, std::string>(a)))
            return JavaInstance::Invoke(method, a, result, error);
        if (!dynamic_cast<ContentResolverObject*>(a[0].Get<JavaObject>()->Instance())) {
            error = Refuse("NullPointerException", "getInt needs the activity's ContentResolver");
            return false;
        }
        const std::string& name = *a[1].Get<std::string>();
        const auto& table = State().settings.systemSettings;
        // A stored value wins over the caller's default. With the start-up settings, asking for
        // "accelerometer_rotation" with default 0 gives 1, while an unknown name with default 7
        // gives 7. Without a default, an unknown name is an error.
        if (auto it = table.find(name); it != table.end()) {
            result = it->second;
            return true;
        }
        if (withDefault) {
            result = *a[2].Get<int32_t>();
            return true;
        }
        error = Refuse("Settings$SettingNotFoundException", name);
        return false;
    }
};

}  // namespace

// The reference stays valid across Reset, which assigns new values into the same object.
DeviceSettings& AndroidDevice::Settings() { return State().settings; }

void AndroidDevice::Reset() {
    State().settings = DeviceSettings{};
    State().calls.clear();
}

// Gives the live record, not a snapshot: later vibrator calls, Reset and ClearVibratorCalls change
// what the caller sees, so references to its entries should not be kept across them.
const std::vector<VibratorCall>& AndroidDevice::VibratorCalls() { return State().calls; }
void AndroidDevice::ClearVibratorCalls() { State().calls.clear(); }

// Only classes looked up by name are registered. The activity, vibrator and resolver are reached
// through PlayerClass, so registering again also brings a fresh set of them.
void RegisterDesktopClasses() {
    RegisterClass(std::make_shared<PlayerClass>());
    RegisterClass(std::make_shared<BuildVersionClass>());
    RegisterClass(std::make_shared<VibrationEffectClass>());
    RegisterClass(std::make_shared<SettingsSystemClass>());
}

}  // namespace engine::android
