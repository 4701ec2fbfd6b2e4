/*
 * Drives Java-style calls by class and method name against a device whose state lives in
 * AndroidDevice, then reads back what it recorded. JavaClass and JavaObject carry each call,
 * AndroidDevice::Settings() decides how the device answers, and VibratorCalls() holds the vibrator
 * calls that were accepted. Refused calls show up as error messages, which LogCapture counts. The
 * last test attaches a virtual SDL controller and checks that pulses reach it as rumble. The
 * device state is shared by the whole process, so the fixture resets it around each test.
 */
#include <gtest/gtest.h>

#include <SDL.h>

#include <functional>
#include <vector>

#include "engine/core/Log.h"
#include "engine/platform/Android.h"
#include "engine/platform/AndroidDevice.h"
#include "support/AllocationCounter.h"
#include "support/VirtualController.h"

using engine::LogCapture;
using engine::LogLevel;
using namespace engine::android;

namespace {

// Settings and recorded calls sit behind static functions, so without the reset on both sides one
// test's SDK level or pulses would show up in the next. Resetting at the end as well keeps tests
// outside this fixture from inheriting a changed device.
class AndroidBridge : public ::testing::Test {
protected:
    void SetUp() override { AndroidDevice::Reset(); }
    void TearDown() override { AndroidDevice::Reset(); }

    // Follows the path native code takes on Android: the player class holds the current activity
    // in a static field, and system services are asked for from that activity.
    static JavaObject Activity() { return JavaClass(PLAYER_CLASS).GetStatic<JavaObject>("currentActivity"); }
    static JavaObject Vibrator() { return Activity().Call<JavaObject>("getSystemService", "vibrator"); }
    // Hands out a reference to the live record, not a copy, so a reference taken once goes on
    // showing calls made after it.
    static const std::vector<VibratorCall>& Calls() { return AndroidDevice::VibratorCalls(); }
};

}  // namespace

TEST_F(AndroidBridge, SdkLevelIsASetting) {
    EXPECT_EQ(JavaClass("android.os.Build$VERSION").GetStatic<int>("SDK_INT"), 33);
    // The level is read at the time of the call: a change to the settings shows in the very next
    // read of SDK_INT, with no reset in between.
    AndroidDevice::Settings().sdkInt = 25;
    EXPECT_EQ(JavaClass("android.os.Build$VERSION").GetStatic<int>("SDK_INT"), 25);
}

TEST_F(AndroidBridge, VibratorRecordsEveryCallItAccepts) {
    JavaObject vibrator = Vibrator();
    ASSERT_FALSE(vibrator.IsNull());
    JavaClass effects("android.os.VibrationEffect");
    EXPECT_EQ(effects.GetStatic<int>("DEFAULT_AMPLITUDE"), -1);

    // Argument types pick the Java signature, so the length must be an int64_t (a Java long) while
    // the amplitude stays an int. The same call with a plain 25 is refused as createOneShot(int,
    // int) in the table of refused calls.
    vibrator.Call("vibrate", effects.CallStatic<JavaObject>("createOneShot", int64_t{25}, 64));
    vibrator.Call("vibrate", effects.CallStatic<JavaObject>("createWaveform", JavaLongArray{0, 100, 50, 100}, -1));
    // The longer overload gives one amplitude per timing, and its last argument is the index at
    // which the pattern repeats. The call before it passes -1 there, which means no repeat.
    vibrator.Call("vibrate", effects.CallStatic<JavaObject>("createWaveform", JavaLongArray{10, 20}, JavaIntArray{0, 255}, 0));
    vibrator.Call("vibrate", int64_t{300});
    vibrator.Call("vibrate", JavaLongArray{0, 40, 30, 40}, 2);
    // Queries are recorded like pulses. With five vibrate calls, two queries and one cancel the
    // record must hold 8 entries, in the order of the calls.
    EXPECT_TRUE(vibrator.Call<bool>("hasVibrator"));
    EXPECT_TRUE(vibrator.Call<bool>("hasAmplitudeControl"));
    vibrator.Call("cancel");

    const std::vector<VibratorCall>& calls = Calls();
    // Stops the test on a wrong count, since the indexed reads that follow would run past the end
    // of a shorter record.
    ASSERT_EQ(calls.size(), 8u);
    EXPECT_EQ(calls[0].method, VibratorMethod::VIBRATE_EFFECT);
    EXPECT_EQ(calls[0].effect, EffectKind::ONE_SHOT);
    EXPECT_EQ(calls[0].milliseconds, 25);
    EXPECT_EQ(calls[0].amplitude, 64);
    EXPECT_EQ(calls[1].effect, EffectKind::WAVEFORM);
    EXPECT_EQ(calls[1].timings, (JavaLongArray{0, 100, 50, 100}));
    // An effect made without amplitudes keeps the list empty; it is not filled with the default
    // amplitude.
    EXPECT_TRUE(calls[1].amplitudes.empty());
    EXPECT_EQ(calls[1].repeat, -1);
    EXPECT_EQ(calls[2].amplitudes, (JavaIntArray{0, 255}));
    EXPECT_EQ(calls[2].repeat, 0);
    EXPECT_EQ(calls[3].method, VibratorMethod::VIBRATE_LENGTH);
    EXPECT_EQ(calls[3].milliseconds, 300);
    EXPECT_EQ(calls[4].method, VibratorMethod::VIBRATE_PATTERN);
    EXPECT_EQ(calls[4].repeat, 2);
    EXPECT_EQ(calls[5].method, VibratorMethod::HAS_VIBRATOR);
    EXPECT_EQ(calls[6].method, VibratorMethod::HAS_AMPLITUDE_CONTROL);
    EXPECT_EQ(calls[7].method, VibratorMethod::CANCEL);
    for (const VibratorCall& c : calls) EXPECT_FALSE(c.rumbled);  // no controller subsystem here

    // The answers follow the settings even for a vibrator object obtained before they changed.
    AndroidDevice::Settings().hasVibrator = false;
    AndroidDevice::Settings().hasAmplitudeControl = false;
    EXPECT_FALSE(vibrator.Call<bool>("hasVibrator"));
    EXPECT_FALSE(vibrator.Call<bool>("hasAmplitudeControl"));
}

// A long session pulses far more often than a test reads: the record keeps the newest calls and
// never reallocates once it is made.
TEST_F(AndroidBridge, VibratorRecordKeepsTheNewestCallsWithinItsBound) {
    JavaObject vibrator = Vibrator();
    // Taken before the first pulse, so the record's storage must already exist here. If it were
    // made or grown later, the pointer comparison further down would fail.
    const VibratorCall* first = Calls().data();
    // Goes past the bound more than three times over, so old entries have to be dropped repeatedly
    // and not just once.
    const int64_t pulses = 3 * static_cast<int64_t>(AndroidDevice::MAX_RECORDED_CALLS) + 7;
    // Each pulse's length is its own serial number, which lets the kept entries tell which calls
    // they came from.
    for (int64_t ms = 1; ms <= pulses; ++ms) vibrator.Call("vibrate", ms);

    // Racers ask for pulses in race frames, which must not allocate: neither the record nor the
    // call itself (naming the owner of the method) may.
    tr::AllocationCounter count;
    // These 20 calls run when the record has long been through its bound, so the count covers the
    // steady state and not the first setup.
    for (int64_t ms = pulses + 1; ms <= pulses + 20; ++ms) vibrator.Call("vibrate", ms);
    EXPECT_EQ(count.Count(), 0);

    const std::vector<VibratorCall>& calls = Calls();
    ASSERT_LE(calls.size(), AndroidDevice::MAX_RECORDED_CALLS);
    // The record may drop a block of old calls at once, so its exact size is left open, but at
    // least half of the bound must remain.
    ASSERT_GE(calls.size(), AndroidDevice::MAX_RECORDED_CALLS / 2);
    EXPECT_EQ(calls.data(), first);
    // The last entry must be the newest pulse, pulses + 20, and each one before it is one less.
    // With 4 entries kept the expected lengths would be pulses + 17, + 18, + 19 and + 20, so a gap
    // or a wrong order fails.
    for (size_t i = 0; i < calls.size(); ++i)
        EXPECT_EQ(calls[i].milliseconds, pulses + 20 - static_cast<int64_t>(calls.size() - 1 - i));
}

TEST_F(AndroidBridge, BeforeSdk26OnlyThePlainCallsExist) {
    // Set before the vibration class is looked up, because level 25 is what makes that lookup
    // fail.
    AndroidDevice::Settings().sdkInt = 25;
    JavaObject vibrator = Vibrator();
    {
        LogCapture log;
        JavaClass effects("android.os.VibrationEffect");
        EXPECT_FALSE(effects.IsValid());
        // A call on the class that was not found gives a null object. The count of exactly one
        // below also means that this call does not report the missing class a second time.
        EXPECT_TRUE(effects.CallStatic<JavaObject>("createOneShot", int64_t{25}, 64).IsNull());
        EXPECT_FALSE(vibrator.Call<bool>("hasAmplitudeControl"));
        EXPECT_EQ(log.Count(LogLevel::ERROR, "ClassNotFoundException: android.os.VibrationEffect"), 1);
        EXPECT_EQ(log.Count(LogLevel::ERROR, "NoSuchMethodError"), 1);
    }
    vibrator.Call("vibrate", int64_t{25});
    // The refused hasAmplitudeControl query left no entry, so the plain pulse is the only one and
    // stands at index 0.
    ASSERT_EQ(Calls().size(), 1u);
    EXPECT_EQ(Calls()[0].method, VibratorMethod::VIBRATE_LENGTH);
}

TEST_F(AndroidBridge, RefusedCallsLogAnErrorAndRecordNothing) {
    JavaObject vibrator = Vibrator();
    JavaClass effects("android.os.VibrationEffect");
    JavaClass build("android.os.Build$VERSION");
    // The error is a piece of the expected message, matched anywhere in the log, so a case names
    // just the part that tells its refusal from others.
    struct Case {
        const char* name;
        std::function<void()> call;
        const char* error;
    };
    const Case cases[] = {
        {"zero length", [&] { vibrator.Call("vibrate", effects.CallStatic<JavaObject>("createOneShot", int64_t{0}, 64)); },
         "IllegalArgumentException"},
        {"amplitude 0", [&] { effects.CallStatic<JavaObject>("createOneShot", int64_t{25}, 0); }, "amplitude"},
        {"amplitude 256", [&] { effects.CallStatic<JavaObject>("createOneShot", int64_t{25}, 256); }, "amplitude"},
        {"int where long is needed", [&] { effects.CallStatic<JavaObject>("createOneShot", 25, 64); },
         "NoSuchMethodError: android.os.VibrationEffect.createOneShot(int, int)"},
        {"repeat past the end", [&] { effects.CallStatic<JavaObject>("createWaveform", JavaLongArray{0, 10}, 2); }, "repeat"},
        {"amplitudes do not match", [&] { effects.CallStatic<JavaObject>("createWaveform", JavaLongArray{0, 10}, JavaIntArray{5}, -1); },
         "one amplitude per timing"},
        {"silent waveform", [&] { effects.CallStatic<JavaObject>("createWaveform", JavaLongArray{0, 0}, -1); }, "longer than 0"},
        {"pattern repeat past the end", [&] { vibrator.Call("vibrate", JavaLongArray{0, 10}, 5); }, "ArrayIndexOutOfBounds"},
        {"null effect", [&] { vibrator.Call("vibrate", JavaObject()); }, "NullPointerException"},
        {"call on null", [&] { JavaObject().Call("cancel"); }, "NullPointerException"},
        {"wrong result type", [&] { EXPECT_FALSE(build.GetStatic<bool>("SDK_INT")); }, "gives int, not boolean"},
        {"unknown field", [&] { build.GetStatic<int>("CODENAME_INT"); }, "NoSuchFieldError"},
        {"unknown class", [&] { JavaClass("android.os.Nothing").CallStatic("x"); }, "ClassNotFoundException"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh capture for each case keeps an error logged by an earlier case from satisfying
        // this one.
        LogCapture log;
        c.call();
        // At least one and not exactly one: the zero-length case hands the result of a refused
        // createOneShot on to vibrate, which may log an error of its own.
        EXPECT_GE(log.Count(LogLevel::ERROR, c.error), 1);
        // The record is not cleared between cases, so a single wrongly recorded call would fail
        // this check from that case on.
        EXPECT_TRUE(Calls().empty());
    }
}

TEST_F(AndroidBridge, AutoRotationSettingIsReadThroughTheContentResolver) {
    JavaObject resolver = Activity().Call<JavaObject>("getContentResolver");
    JavaClass settings("android.provider.Settings$System");
    // The name of the setting is itself read from a static field, as a string, and then used as
    // the key for getInt.
    const std::string key = settings.GetStatic<std::string>("ACCELEROMETER_ROTATION");
    EXPECT_EQ(key, "accelerometer_rotation");
    EXPECT_EQ(settings.CallStatic<int>("getInt", resolver, key), 1);
    AndroidDevice::Settings().systemSettings["accelerometer_rotation"] = 0;
    EXPECT_EQ(settings.CallStatic<int>("getInt", resolver, key), 0);

    // With a default as the last argument, a setting the device does not have gives that default,
    // here 77. Without one the result is 0 and the miss is logged as an exception.
    EXPECT_EQ(settings.CallStatic<int>("getInt", resolver, "screen_brightness", 77), 77);
    LogCapture log;
    EXPECT_EQ(settings.CallStatic<int>("getInt", resolver, "screen_brightness"), 0);
    // The key exists, so the 0 here comes from the null resolver alone, and it is logged as a
    // different error.
    EXPECT_EQ(settings.CallStatic<int>("getInt", JavaObject(), key), 0);
    EXPECT_EQ(log.Count(LogLevel::ERROR, "SettingNotFoundException: screen_brightness"), 1);
    EXPECT_EQ(log.Count(LogLevel::ERROR, "NullPointerException"), 1);
    EXPECT_TRUE(Activity().Call<JavaObject>("getSystemService", "camera").IsNull());
}

// ---- rumble on a real (virtual) SDL game controller -----------------------------------------

namespace {

// Collects the low and high motor strengths of each rumble request, in order of arrival.
struct RumbleLog {
    std::vector<std::pair<Uint16, Uint16>> calls;
};

// SDL passes back the pointer given when the controller was attached, so the log it points to must
// outlive the controller. Returning 0 tells SDL that the rumble worked.
int SDLCALL OnRumble(void* userdata, Uint16 low, Uint16 high) {
    static_cast<RumbleLog*>(userdata)->calls.emplace_back(low, high);
    return 0;
}

}  // namespace

TEST_F(AndroidBridge, VibratorRumblesTheFirstGameController) {
    ASSERT_EQ(SDL_Init(SDL_INIT_GAMECONTROLLER), 0) << SDL_GetError();
    JavaObject vibrator = Vibrator();
    JavaClass effects("android.os.VibrationEffect");

    vibrator.Call("vibrate", int64_t{25});  // no controller yet: recorded, not rumbled, no error
    ASSERT_EQ(Calls().size(), 1u);
    EXPECT_FALSE(Calls()[0].rumbled);

    RumbleLog rumble;
    // The result is SDL's device index, which is what both SDL_IsGameController and
    // SDL_JoystickDetachVirtual take; it is not an instance id.
    const int device = tr::test::AttachVirtualController(OnRumble, &rumble);
    ASSERT_GE(device, 0) << SDL_GetError();
    ASSERT_TRUE(SDL_IsGameController(device));

    vibrator.Call("vibrate", effects.CallStatic<JavaObject>("createOneShot", int64_t{100}, 255));
    // An amplitude of -1 is DEFAULT_AMPLITUDE, not a strength, so the rumble uses
    // DEFAULT_RUMBLE_STRENGTH as its share of 65535.
    vibrator.Call("vibrate", effects.CallStatic<JavaObject>("createOneShot", int64_t{25}, -1));
    vibrator.Call("cancel");
    ASSERT_EQ(Calls().size(), 4u);
    EXPECT_TRUE(Calls()[1].rumbled);
    EXPECT_TRUE(Calls()[2].rumbled);
    // One fewer than the recorded calls, because the pulse sent before the controller was attached
    // never reached it.
    ASSERT_EQ(rumble.calls.size(), 3u);
    EXPECT_EQ(rumble.calls[0], (std::pair<Uint16, Uint16>{65535, 65535}));  // full amplitude
    EXPECT_EQ(rumble.calls[1].first, static_cast<Uint16>(AndroidDevice::DEFAULT_RUMBLE_STRENGTH * 65535.f));
    EXPECT_EQ(rumble.calls[2], (std::pair<Uint16, Uint16>{0, 0}));          // cancel stops it

    AndroidDevice::Settings().hasVibrator = false;  // a device without a vibrator plays nothing
    vibrator.Call("vibrate", int64_t{50});
    EXPECT_FALSE(Calls().back().rumbled);
    AndroidDevice::Settings().hasVibrator = true;

    // Detached while the rumble log is still alive, since the controller holds its address. A
    // pulse after this is recorded without rumble and without a message.
    ASSERT_EQ(SDL_JoystickDetachVirtual(device), 0);
    LogCapture log;
    vibrator.Call("vibrate", int64_t{50});
    EXPECT_FALSE(Calls().back().rumbled);
    EXPECT_TRUE(log.Messages().empty());
    SDL_Quit();
}
