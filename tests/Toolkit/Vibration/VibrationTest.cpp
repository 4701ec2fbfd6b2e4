// Haptic pulses: the priority window on game time, the global switch, and what reaches the
// device's vibrator on new and old SDK levels.
#include <gtest/gtest.h>

#include "Toolkit/Vibration/AndroidVibrationManager.h"
#include "Toolkit/Vibration/IosTapticManager.h"
#include "Toolkit/Vibration/VibrationManager.h"
#include "engine/core/Log.h"
#include "engine/core/Scene.h"
#include "engine/platform/AndroidDevice.h"

using namespace engine;
using ORV::UvelToolkit::AndroidVibrationManager;
using ORV::UvelToolkit::Vibration::IosTapticManager;
using ORV::UvelToolkit::Vibration::VibrationManager;
using VT = VibrationManager::VibrationType;

namespace {

// The device, the bridge cache and the manager are reached through static members, so a pulse or
// setting from one test would outlive it; SetUp clears them before every test, while the scene
// member is built anew with each fixture.
class Vibration : public ::testing::Test {
protected:
    void SetUp() override {
        android::AndroidDevice::Reset();
        android::RegisterDesktopClasses();
        AndroidVibrationManager::ResetCache();
        VibrationManager::ResetState();
    }
    /// Advances game time to `t` seconds (from the scene's start) in small frames.
    void At(double t) {
        // Frames are at most 5 ms and the last one is cut to the remainder, so going from 0 to
        // 0.012 takes steps of 5, 5 and 2 ms. The 1e-9 tolerance stops the loop from chasing a
        // rounding remainder, and a time already reached runs no frame.
        while (scene.GetClock().gameTime + 1e-9 < t) {
            float step = static_cast<float>(std::min(0.005, t - scene.GetClock().gameTime));
            scene.Frame(step);
        }
    }
    const std::vector<android::VibratorCall>& Calls() const { return android::AndroidDevice::VibratorCalls(); }
    Scene scene;
};

struct Request {
    // Must not decrease within a case, since At() cannot turn the clock back.
    double at;  // seconds of game time
    VT type;
    bool plays;
};

struct WindowCase {
    const char* name;
    std::vector<Request> requests;
};

}  // namespace

class VibrationWindow : public Vibration, public ::testing::WithParamInterface<WindowCase> {};

TEST_P(VibrationWindow, StrongerAlwaysPlaysWeakerOrEqualWaitsForTheWindow) {
    size_t played = 0;
    for (const Request& r : GetParam().requests) {
        At(r.at);
        // A new capture for each request, opened after the frames have run, so a line logged for
        // an earlier request cannot satisfy this check.
        LogCapture log;
        VibrationManager::Vibrate(r.type);
        if (r.plays) {
            ++played;
            EXPECT_TRUE(log.Contains(LogLevel::INFO, std::string("Vibrate ") + VibrationManager::TypeName(r.type))) << r.at;
        } else {
            EXPECT_TRUE(log.Contains(LogLevel::INFO, "Vibration ignored (lower or equal type")) << r.at;
        }
        // The call list grows over the whole case, so a dropped request must leave its size where
        // the last played one put it.
        EXPECT_EQ(Calls().size(), played) << "request at " << r.at;
    }
}

// The last case separates the two possible rules: counted from the pulse at 0.0, the request at
// 0.11 is late enough to play, but if the drop at 0.09 had restarted the window only 0.02 s would
// have passed and it would be dropped.
INSTANTIATE_TEST_SUITE_P(
    Cases, VibrationWindow,
    ::testing::Values(
        WindowCase{"FirstAlwaysPlays", {{0.0, VT::BIG, true}}},
        WindowCase{"SameTypeTooSoon", {{0.0, VT::SMALL, true}, {0.05, VT::SMALL, false}, {0.12, VT::SMALL, true}}},
        WindowCase{"StrongerRightAfter", {{0.0, VT::SMALL, true}, {0.01, VT::MEDIUM, true}}},
        WindowCase{"WeakerRightAfter", {{0.0, VT::MEDIUM, true}, {0.0, VT::SMALL, false}}},
        WindowCase{"DroppedPulsesDoNotMoveTheWindow",
                   {{0.0, VT::MEDIUM, true}, {0.06, VT::SMALL, false}, {0.09, VT::SMALL, false}, {0.11, VT::SMALL, true}}}),
    [](const auto& p) { return std::string(p.param.name); });

TEST_F(Vibration, PulseLengthAndAmplitudeReachTheVibrator) {
    VibrationManager::Vibrate(VT::MEDIUM);
    ASSERT_EQ(Calls().size(), 1u);
    EXPECT_EQ(Calls()[0].method, android::VibratorMethod::VIBRATE_EFFECT);
    EXPECT_EQ(Calls()[0].effect, android::EffectKind::ONE_SHOT);
    EXPECT_EQ(Calls()[0].milliseconds, 100);
    EXPECT_EQ(Calls()[0].amplitude, 128);
}

TEST_F(Vibration, OldSdkUsesThePlainLengthCall) {
    // Android has VibrationEffect only from API level 26, so at 25 a pulse can carry a length but
    // no amplitude.
    android::AndroidDevice::Settings().sdkInt = 25;
    VibrationManager::Vibrate(VT::SMALL);
    ASSERT_EQ(Calls().size(), 1u);
    EXPECT_EQ(Calls()[0].method, android::VibratorMethod::VIBRATE_LENGTH);
    EXPECT_EQ(Calls()[0].milliseconds, 25);
    EXPECT_FALSE(AndroidVibrationManager::HasAmplituideControl());
}

TEST_F(Vibration, DisabledReachesNothingAndKeepsTheLastPulse) {
    VibrationManager::Vibrate(VT::SMALL);
    // Moves the clock off 0, so that a last pulse time wrongly updated by the disabled request
    // would read 0.5 below.
    At(0.5);
    VibrationManager::Enabled = false;
    LogCapture log;
    // BIG outranks SMALL and would play at any moment, which leaves the switch as the only reason
    // for silence.
    VibrationManager::Vibrate(VT::BIG);
    EXPECT_TRUE(log.Contains(LogLevel::INFO, "Vibration disabled"));
    EXPECT_EQ(Calls().size(), 1u);
    EXPECT_EQ(VibrationManager::lastVibrationType, VT::SMALL);
    EXPECT_FLOAT_EQ(VibrationManager::lastVibrationFrameTime, 0.f);
}

TEST_F(Vibration, WaveformsAndQueriesGoThroughTheBridge) {
    // Timings and amplitudes pair up by index: start at once, 50 ms at 255, 20 ms of pause, 50 ms
    // at 128; -1 means no repeat.
    AndroidVibrationManager::CreateWaveform({0, 50, 20, 50}, {0, 255, 0, 128}, -1);
    ASSERT_EQ(Calls().size(), 1u);
    EXPECT_EQ(Calls()[0].effect, android::EffectKind::WAVEFORM);
    EXPECT_EQ(Calls()[0].amplitudes.size(), 4u);
    EXPECT_TRUE(AndroidVibrationManager::HasVibrator());
    AndroidVibrationManager::Cancel();
    EXPECT_EQ(Calls().back().method, android::VibratorMethod::CANCEL);
    EXPECT_FALSE(IosTapticManager::IsSupport());
}
