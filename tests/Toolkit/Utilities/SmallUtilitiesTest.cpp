// The version record, the rating opener, the pause controller, auto-rotation and the small
// placement components.
#include <gtest/gtest.h>

#include "Toolkit/PauseController.h"
#include "Toolkit/PlaceBetween.h"
#include "Toolkit/RatingManager.h"
#include "Toolkit/VersionData.h"
#include "engine/core/Log.h"
#include "engine/core/Scene.h"
#include "engine/platform/AndroidDevice.h"
#include "engine/platform/Device.h"

using namespace engine;
using namespace ORV::UvelToolkit;

TEST(VersionData, TextFormsOfTheDefaults) {
    VersionData v;
    // The code is major * 1000000 + minor * 1000 + build. The defaults 0, 1, 1 give 1001, and 2,
    // 13, 7 further down give 2013007.
    EXPECT_EQ(v.GetVersionCode(), 1001);
    EXPECT_EQ(v.GetVersionLongName(), "0.1.1");
    EXPECT_EQ(v.GetVersionName(), "0.1");
    EXPECT_EQ(v.GetSourceVersion(), "local-unknown");
    EXPECT_EQ(v.GetFullDebugVersion(), "0.1.1-0-local-unknown");
    v.VersionMajor = 2;
    v.VersionMinor = 13;
    v.VersionBuild = 7;
    EXPECT_EQ(v.GetVersionCode(), 2013007);
    LogCapture log;
    // Outside the editor the call logs an error and does nothing else, which is what the message
    // checked next says.
    VersionUtils::SaveVersionData(v);
    EXPECT_TRUE(log.Contains(LogLevel::ERROR, "SaveVersionData should be called only in editor (nothing done outside editor)"));
}

// The version code is 32-bit arithmetic: a code past 2^31 - 1 wraps around, never undefined.
TEST(VersionData, VersionCodeWrapsIn32Bits) {
    struct Case {
        int major, minor, build;
        int code;
    };
    // For 2148.1.1 the sum is 2148001001; less 2^32, which is 4294967296, that leaves -2146966295.
    // In the last case the product for the minor number wraps by itself: 2147483647 * 1000 comes
    // out as -1000.
    const Case cases[] = {
        {2147, 483, 647, 2147483647},
        {2148, 1, 1, -2146966295},
        {2147, 483, 648, -2147483647 - 1},
        {-2148, 0, 0, 2146967296},
        {0, 2147483647, 0, -1000},
    };
    for (const Case& c : cases) {
        VersionData v;
        v.VersionMajor = c.major;
        v.VersionMinor = c.minor;
        v.VersionBuild = c.build;
        EXPECT_EQ(v.GetVersionCode(), c.code) << c.major << "." << c.minor << "." << c.build;
    }
}

TEST(RatingManager, OpensThePageOfTheRunningPlatformOnly) {
    // Device keeps its state in statics, so a page opened by an earlier test could otherwise still
    // be there when the last URL is checked.
    Device::Reset();
    Scene scene;
    LogCapture log;
    RatingManager::TryOpenRating();
    EXPECT_TRUE(log.Contains(LogLevel::ERROR, "TryOpenRating but there is not RatingManager instance in the scene."));

    RatingConf conf;
    // The one entry is for Android, which is not the platform the test runs on, so the first
    // attempt finds nothing to open.
    conf.platformsConf.push_back({RuntimePlatform::ANDROID, "https://store.example/android"});
    auto* m = scene.CreateObject("Rating")->AddComponent<RatingManager>();
    m->conf = &conf;
    EXPECT_FALSE(m->OpenRating());
    EXPECT_TRUE(log.Contains(LogLevel::ERROR, "OpenRating called but no conf defined for current platform."));
    EXPECT_EQ(Device::LastOpenedUrl(), "");

    // The manager holds a pointer to conf, so an entry added now is seen by the next call without
    // assigning it again.
    conf.platformsConf.push_back({Device::Platform(), "https://store.example/here"});
    RatingManager::TryOpenRating();
    EXPECT_EQ(Device::LastOpenedUrl(), "https://store.example/here");
}

TEST(ScreenAutorotation, FollowsTheRotationLockOnFocus) {
    android::AndroidDevice::Reset();
    android::RegisterDesktopClasses();
    Device::Reset();
    Scene scene;
    scene.CreateObject("Rotation")->AddComponent<ScreenAutorotation>();
    // 0 means that the user has locked rotation, 1 that it is free. The setting is changed while
    // the component is already running, so it has to be read again on focus.
    for (int setting : {0, 1}) {
        android::AndroidDevice::Settings().systemSettings["accelerometer_rotation"] = setting;
        scene.NotifyFocusChanged(false);
        EXPECT_NE(Device::Orientation(), ScreenOrientation::AUTO_ROTATION);
        scene.NotifyFocusChanged(true);
        EXPECT_EQ(Device::Autorotation().portrait, setting == 1);
        EXPECT_EQ(Device::Autorotation().landscapeRight, setting == 1);
        // The orientation is automatic under the lock too; what the lock changes is the set of
        // directions that are allowed.
        EXPECT_EQ(Device::Orientation(), ScreenOrientation::AUTO_ROTATION);
        // Put back to a fixed orientation so that the next round can tell whether losing focus
        // left it alone. Otherwise the value from this round would still be there.
        Device::SetOrientation(ScreenOrientation::PORTRAIT);
    }
}

namespace {
// Writes the controller's events as letters, P for paused, R for resuming and D for resumed, so
// that one string shows both which events came and in what order.
struct PauseFixture : ::testing::Test {
    PauseController& Make(int countdown, bool autoResume) {
        auto* p = scene.CreateObject("Pause")->AddComponent<PauseController>();
        p->resumingCountdown = countdown;
        p->autoResume = autoResume;
        p->onGamePaused.Subscribe([this] { trace += "P"; });
        p->onGameResuming.Subscribe([this] { trace += "R"; });
        p->onGameResumed.Subscribe([this] { trace += "D"; });
        return *p;
    }
    Scene scene;
    std::string trace;
};
}  // namespace

// Neither a direct call nor the system's pause counts until StartGame has been called, and no
// event is fired.
TEST_F(PauseFixture, PauseBeforeStartDoesNothing) {
    PauseController& p = Make(0, true);
    p.Pause();
    scene.NotifyPauseChanged(true);
    EXPECT_FALSE(p.Paused());
    EXPECT_EQ(trace, "");
}

TEST_F(PauseFixture, ResumeWithoutCountdownIsImmediate) {
    PauseController& p = Make(0, true);
    p.StartGame();
    scene.NotifyPauseChanged(true);
    EXPECT_TRUE(p.Paused());
    scene.NotifyPauseChanged(false);
    EXPECT_FALSE(p.Paused());
    // No R in between: with a countdown of 0 the resuming stage is left out, and the game goes on
    // within the notification itself.
    EXPECT_EQ(trace, "PD");
}

TEST_F(PauseFixture, CountdownRunsOnRealTimeWhateverTheTimeScale) {
    PauseController& p = Make(2, true);
    p.StartGame();
    scene.NotifyPauseChanged(true);
    scene.NotifyPauseChanged(false);
    EXPECT_TRUE(p.Resuming());
    EXPECT_EQ(trace, "PR");
    // Stops game time, as a paused game would. A countdown on game time would stand still and the
    // game would stay paused.
    scene.GetClock().timeScale = 0.f;
    // 60 frames are one second, so half of the two second countdown is left and the game is still
    // paused.
    for (int i = 0; i < 60; ++i) scene.Frame(1.f / 60.f);
    EXPECT_TRUE(p.Paused());
    EXPECT_NEAR(p.ResumingRemainingTime(), 1.f, 0.05f);
    // Makes 125 frames in all, about 2.08 seconds, so that rounding in the frame times cannot
    // leave the countdown just short of its end.
    for (int i = 0; i < 65; ++i) scene.Frame(1.f / 60.f);
    EXPECT_FALSE(p.Paused());
    EXPECT_FALSE(p.Resuming());
    EXPECT_EQ(trace, "PRD");
    EXPECT_FLOAT_EQ(p.ResumingRemainingTime(), 0.f);
}

TEST_F(PauseFixture, WithoutAutoResumeComingBackKeepsThePause) {
    PauseController& p = Make(0, false);
    p.StartGame();
    scene.NotifyPauseChanged(true);
    scene.NotifyPauseChanged(false);
    // Coming back does not lift the pause when autoResume is off, and StopGame then clears it
    // without a resume.
    EXPECT_TRUE(p.Paused());
    p.StopGame();
    EXPECT_FALSE(p.Paused());
}

TEST(PlaceBetween, MidpointOnlyWhenBothAreSet) {
    Scene scene;
    SceneObject* a = scene.CreateObject("A");
    SceneObject* b = scene.CreateObject("B");
    a->GetTransform().SetPosition({0, 0, 0});
    b->GetTransform().SetPosition({4, 2, -6});
    auto* between = scene.CreateObject("Mid")->AddComponent<PlaceBetween>();
    between->GetTransform().SetPosition({9, 9, 9});
    between->obj1 = &a->GetTransform();
    // With one end missing, Place leaves the object where it was instead of taking the other end
    // as the origin.
    between->Place();
    EXPECT_EQ(between->GetTransform().Position(), Vector3(9, 9, 9));
    between->obj2 = &b->GetTransform();
    between->Place();
    // Half the sum on each axis: (0 + 4) / 2 = 2, (0 + 2) / 2 = 1 and (0 - 6) / 2 = -3.
    EXPECT_EQ(between->GetTransform().Position(), Vector3(2, 1, -3));
}

TEST(DisableOnStart, SwitchesItsObjectOffBeforeTheFirstFrame) {
    Scene scene;
    SceneObject* o = scene.CreateObject("Hint");
    o->AddComponent<DisableOnStart>();
    // Adding the component to an active object does not switch it off yet; that waits for the
    // frame below.
    EXPECT_TRUE(o->IsSelfActive());
    scene.Frame(1.f / 60.f);
    EXPECT_FALSE(o->IsSelfActive());
}

#include "Toolkit/SortingLayer.h"
#include "engine/render/MeshRenderer.h"

TEST(SortingLayer, GivesTheRendererItsLayerAtCreation) {
    Scene scene;
    SceneObject* o = scene.CreateObject("Badge");
    // Inactive so that the name and order can be set before the component passes them on. Until
    // activation the renderer keeps its "Default" layer.
    o->SetActive(false);
    auto* renderer = o->AddComponent<MeshRenderer>();
    auto* layer = o->AddComponent<SortingLayer>();
    layer->SortingLayerName = "UI";
    layer->SortingOrder = 3;
    EXPECT_EQ(renderer->sortingLayerName, "Default");
    o->SetActive(true);
    EXPECT_EQ(renderer->sortingLayerName, "UI");
    EXPECT_EQ(renderer->sortingOrder, 3);
}
