// The publisher bridge on a scene with the A/B services: what reaches the SDKs and in which order,
// the cohort kept in the key-value store, the advertising gates, the adapter's unsupported
// operations, score truncation, a duplicate bridge, and rewarded videos routed to the fake
// provider in development mode.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "../engine/platform/TempDataFolder.h"
#include "ORV/ABFeatures.h"
#include "ORV/MetaPelk.h"
#include "ORV/PelkonAdapter.h"
#include "Toolkit/ABTests/ABFeaturesController.h"
#include "Toolkit/ABTests/ToolkitABCohortProvider.h"
#include "Toolkit/Ads/AdsController.h"
#include "Toolkit/Ads/FakeAdsProvider.h"
#include "Toolkit/Ads/UIFakeVideoAd.h"
#include "Toolkit/PauseController.h"
#include "engine/core/Log.h"
#include "engine/core/Scene.h"
#include "engine/platform/KeyValueStore.h"
#include "support/SdkLines.h"

namespace {

using namespace ORV::UvelToolkit::ABTests;
using engine::LogLevel;
using ORV::MetaPelk;
using ORV::PelkonAdapter;
using tr::test::SdkLines;

// The two lines that each newly built bridge sends, in this order. The tests compare whole lines
// as text, so the field order and the number format matter too.
const std::string SOCIAL_INIT = R"({"sdk":"social","event":"Initialize","fields":{}})";
const std::string BUILD_NAME = R"({"sdk":"analytics","event":"ConfigureBuild","fields":{"platform":"all","build":"0.1"}})";

/// Development mode for the life of the object.
struct DevMode {
    // The flag is global to the process, so it has to be switched back for the tests that follow.
    // The destructor sets it to false rather than to its earlier value, so an inner DevMode would
    // end the mode for an outer one too.
    DevMode() { ORV::UvelToolkit::PauseController::RunningInEditor() = true; }
    ~DevMode() { ORV::UvelToolkit::PauseController::RunningInEditor() = false; }
};

// Holds the definitions and the scene that the services are built in. The components keep plain
// pointers to `cohorts` and `features`, so a test can change a definition after Make() and the
// running services look at the changed one.
class Bridge : public tr::test::TempDataFolder {
protected:
    void SetUp() override {
        TempDataFolder::SetUp();
        // The store is shared by the whole process. It is reloaded once the temporary folder is in
        // place, so a cohort kept by an earlier test is not taken for this one's.
        engine::KeyValueStore::Shared().Reload();
        cohorts.cohortPercentageChance = 0.25f;
        cohorts.cohorts = {"A", "B"};
        SetFeature(ABFeatures::Ads_Interstitials, true);
        SetFeature(ABFeatures::Ads_Rewarded, true);
    }
    void TearDown() override {
        // The scene goes first, while the temporary folder is still set up, so nothing its
        // components do on destruction comes after the base class has cleaned up.
        scene.reset();
        engine::KeyValueStore::Shared().Reload();
        TempDataFolder::TearDown();
    }
    // Changes the default of a feature already defined, or appends it with no cohort overrides.
    // Looking for the id first keeps one entry per feature when a test sets the same switch again.
    void SetFeature(const char* id, bool on) {
        for (ABFeature& f : features.features)
            if (f.id == id) { f.defaultOn = on; return; }
        features.features.push_back({id, on, {}});
    }
    /// The A/B services and a bridge, as the scene has them; no features controller when asked.
    MetaPelk* Make(bool withFeatures = true) {
        engine::SceneObject* ab = scene->CreateObject("ABTests");
        // The object stays inactive until the provider and the controller have their definitions,
        // so they do not become active with null references. The services are activated before the
        // bridge is added, because the bridge uses the provider as soon as it is created.
        ab->SetActive(false);
        provider = ab->AddComponent<ToolkitABCohortProvider>();
        provider->cohortsDef = &cohorts;
        if (withFeatures) {
            auto* controller = ab->AddComponent<ABFeaturesController>();
            controller->cohortProvider = provider;
            controller->def = &features;
        }
        ab->SetActive(true);
        return AddBridge();
    }
    // Adds one more bridge on the provider of the last Make(), which must have run first. Called
    // again, it gives the scene a second bridge that shares that provider.
    MetaPelk* AddBridge() {
        engine::SceneObject* o = scene->CreateObject("Publisher");
        o->SetActive(false);
        auto* bridge = o->AddComponent<MetaPelk>();
        bridge->cohortProvider = provider;
        o->SetActive(true);
        return bridge;
    }
    // The "?" fallback tells a missing key from a stored empty string, which is what clearing the
    // cohort leaves behind.
    static std::string StoredCohort() { return engine::KeyValueStore::Shared().GetString(PelkonAdapter::CURRENT_COHORT_SAVE_KEY, "?"); }

    ABCohortsDef cohorts;
    ABFeaturesDef features;
    // Declared after the definitions, so it is destroyed before them. It owns the provider below,
    // whose pointer is good only until the scene is replaced; Make() then sets it anew.
    std::unique_ptr<engine::Scene> scene = std::make_unique<engine::Scene>();
    ToolkitABCohortProvider* provider = nullptr;
};

TEST_F(Bridge, CreationInitialisesTheSocialSdkGivesTheBuildNameAndKeepsTheCohortInTheStore) {
    MetaPelk* bridge = Make();
    EXPECT_EQ(MetaPelk::Instance(), bridge);
    EXPECT_EQ(SdkLines(), (std::vector<std::string>{SOCIAL_INIT, BUILD_NAME}));
    // The cohort is drawn by chance, so the test compares it with the stored value instead of
    // naming one.
    const std::string drawn = bridge->GetPlayerCohort();
    EXPECT_EQ(StoredCohort(), drawn);
    EXPECT_EQ(bridge->GetAbTests(), (std::vector<std::string>{"Control", "A", "B"}));
    bridge->SetPlayerCohort(std::string("B"));
    EXPECT_EQ(StoredCohort(), "B");
    EXPECT_EQ(bridge->GetPlayerCohort(), "B");
    bridge->SetPlayerCohort(std::nullopt);
    EXPECT_EQ(StoredCohort(), "");
}

TEST_F(Bridge, AStoredCohortIsTheOneTheNextRunUses) {
    engine::KeyValueStore::Shared().SetString(PelkonAdapter::CURRENT_COHORT_SAVE_KEY, "A");
    // The feature is off by default and on for cohort A alone, so it can be active only if the
    // provider took the stored A. The store is written before Make() because the cohort is read
    // during set-up.
    features.features = {{"OnlyA", false, {{"A", true}}}};
    Make();
    EXPECT_TRUE(ABFeaturesController::Instance()->IsFeatureActive("OnlyA"));
    EXPECT_EQ(StoredCohort(), "A");
}

TEST_F(Bridge, ASecondBridgeWarnsButBuildsItsOwnAdapterWhichSetsTheProviderUpAgain) {
    MetaPelk* first = Make();
    first->SetPlayerCohort(std::string("A"));
    // Writes to the store behind the provider's back: the provider still answers A, so a later B
    // can only come from a new set-up.
    engine::KeyValueStore::Shared().SetString(PelkonAdapter::CURRENT_COHORT_SAVE_KEY, "B");
    EXPECT_EQ(provider->GetPlayerCohort(), "A");  // known for the run
    engine::LogCapture log;
    AddBridge();
    EXPECT_EQ(MetaPelk::Instance(), first);
    EXPECT_EQ(log.Count(LogLevel::WARNING), 1);
    EXPECT_TRUE(log.Contains(LogLevel::WARNING, "There is more than one instance of type ORV::MetaPelk"));
    EXPECT_EQ(provider->GetPlayerCohort(), "B");  // set up again: read afresh
    EXPECT_EQ(SdkLines(), (std::vector<std::string>{SOCIAL_INIT, BUILD_NAME, SOCIAL_INIT, BUILD_NAME}));
}

TEST_F(Bridge, NoRewardedVideoIsEverAvailableAndAskingGrantsTheRewardAfterAnError) {
    for (bool rewardedOn : {true, false}) {
        SCOPED_TRACE(rewardedOn);
        scene = std::make_unique<engine::Scene>();
        SetFeature(ABFeatures::Ads_Rewarded, rewardedOn);
        MetaPelk* bridge = Make();
        EXPECT_FALSE(bridge->IsRewardedVideoAvailable());
        // The log and the answers are new for each placement, so one error and one `true` are
        // expected per call. An empty placement name is treated like the others.
        for (const char* type : {"Revive", "multiplyCoins", ""}) {
            engine::LogCapture log;
            std::vector<bool> answers;
            bridge->ShowRewardedVideo([&](bool rewarded) { answers.push_back(rewarded); }, type);
            EXPECT_EQ(answers, std::vector<bool>{true});
            ASSERT_EQ(log.Count(LogLevel::ERROR), 1);
            EXPECT_EQ(log.Messages().back().text, "ORV::PelkonAdapter : ShowRewardedVideo is not supported");
        }
    }
}

TEST_F(Bridge, AnInterstitialCompletesOnceBeforeReturningWhetherSwitchedOnOrOff) {
    for (bool on : {true, false}) {
        SCOPED_TRACE(on);
        scene = std::make_unique<engine::Scene>();
        SetFeature(ABFeatures::Ads_Interstitials, on);
        MetaPelk* bridge = Make();
        int completed = 0;
        bridge->ShowInterstitial([&] { ++completed; });
        // No frame has run since the call, so the callback must have come from within
        // ShowInterstitial.
        EXPECT_EQ(completed, 1);
    }
}

TEST_F(Bridge, WithoutAFeaturesControllerAdvertisingCountsAsOffAndSaysSo) {
    MetaPelk* bridge = Make(false);
    // Capture starts after Make(), so only the interstitial request and the availability question
    // can add to the two errors expected below.
    engine::LogCapture log;
    int completed = 0;
    bridge->ShowInterstitial([&] { ++completed; });
    EXPECT_EQ(completed, 1);
    EXPECT_FALSE(bridge->IsRewardedVideoAvailable());
    EXPECT_EQ(log.Count(LogLevel::ERROR, "No ABFeaturesController in the scene"), 2);
}

TEST_F(Bridge, ThePrivacyRegulationNeverAppliesAndItsSettingsAreNotSupported) {
    MetaPelk* bridge = Make();
    std::vector<bool> answers;
    bridge->RequestGdprApplicability([&](bool applies) { answers.push_back(applies); });
    EXPECT_EQ(answers, std::vector<bool>{false});
    engine::LogCapture log;
    bridge->ShowGDPRSettings();
    bridge->ShowGDPRBanner();
    bridge->ShowBanner();
    bridge->ShowCrossPromo();
    bridge->HideCrossPromo();
    // One message for five calls: only the settings request is reported, while the banners and the
    // cross promotion do nothing silently.
    ASSERT_EQ(log.Messages().size(), 1u);
    EXPECT_EQ(log.Messages()[0].text, "ORV::PelkonAdapter : Trying to show GDPR settings is not supported.");
}

TEST_F(Bridge, AGameStartAndItsEndReachThePublisherThenTheAnalyticsSdk) {
    MetaPelk* bridge = Make();
    bridge->OnGameStarted("level_5");
    bridge->OnGameFinished(true, 1250.f, "level_5");
    bridge->OnGameStarted("level_6");
    bridge->OnGameFinished(false, 80.9f, "level_6");
    // The publisher gets the level name and the score as a float; analytics gets the fixed name
    // "game" and the truncated score, so 80.9 arrives as 80. A start carries no score.
    EXPECT_EQ(SdkLines(), (std::vector<std::string>{
                              SOCIAL_INIT,
                              BUILD_NAME,
                              R"({"sdk":"publisher","event":"GameStarted","fields":{"levelNumber":"level_5"}})",
                              R"({"sdk":"analytics","event":"ProgressionEvent","fields":{"status":"Start","progression01":"game"}})",
                              R"({"sdk":"publisher","event":"GameFinished","fields":{"levelComplete":true,"score":1250.0,"levelNumber":"level_5"}})",
                              R"({"sdk":"analytics","event":"ProgressionEvent","fields":{"status":"Complete","progression01":"game","score":1250}})",
                              R"({"sdk":"publisher","event":"GameStarted","fields":{"levelNumber":"level_6"}})",
                              R"({"sdk":"analytics","event":"ProgressionEvent","fields":{"status":"Start","progression01":"game"}})",
                              R"({"sdk":"publisher","event":"GameFinished","fields":{"levelComplete":false,"score":80.9,"levelNumber":"level_6"}})",
                              R"({"sdk":"analytics","event":"ProgressionEvent","fields":{"status":"Fail","progression01":"game","score":80}})",
                          }));
}

TEST(BridgeScore, ScoresAreTruncatedTowardZeroInto32Bits) {
    constexpr std::int32_t MAX = std::numeric_limits<std::int32_t>::max(), MIN = std::numeric_limits<std::int32_t>::min();
    struct Case {
        float score;
        std::int32_t expected;
    };
    const float inf = std::numeric_limits<float>::infinity();
    // 2147483520 is the largest float below 2^31 and must pass unchanged. The next float,
    // 2147483648, is one above MAX and is clamped, as are the infinities. MAX itself turned into a
    // float rounds up to 2147483648, so a "greater than" test against it would miss that value.
    // Negative scores drop their fraction, -3.9 giving -3 and not -4, and NaN gives 0.
    for (const Case& c : {Case{1250.f, 1250}, Case{80.9f, 80}, Case{0.99f, 0}, Case{-3.9f, -3}, Case{2147483520.f, 2147483520},
                          Case{3e9f, MAX}, Case{2147483648.f, MAX}, Case{-2147483648.f, MIN}, Case{-3e9f, MIN}, Case{inf, MAX},
                          Case{-inf, MIN}, Case{std::nanf(""), 0}}) {
        SCOPED_TRACE(c.score);
        EXPECT_EQ(MetaPelk::TruncateScore(c.score), c.expected);
    }
}

/// The scene's ads services: the fake provider with a rewarded placeholder video.
class DevBridge : public Bridge {
protected:
    // Builds the usual bridge, then hands it the ads controller after it is already active, so the
    // bridge has to look at `devRewardedAds` when a video is asked for. The panel starts inactive,
    // which lets the tests tell from its active state whether a video was shown.
    MetaPelk* MakeWithFakeAds() {
        MetaPelk* bridge = Make();
        engine::SceneObject* o = scene->CreateObject("Ads");
        ads = o->AddComponent<ORV::UvelToolkit::Ads::AdsController>();
        auto* fake = o->AddComponent<ORV::UvelToolkit::Ads::FakeAdsProvider>();
        engine::SceneObject* panel = scene->CreateObject("FakeRewarded", &o->GetTransform());
        panel->SetActive(false);
        video = panel->AddComponent<ORV::UvelToolkit::Ads::UIFakeVideoAd>();
        video->canSkip = true;
        fake->fakeRewardedVideoAdObj = video;
        ads->provider = fake;
        bridge->devRewardedAds = ads;
        return bridge;
    }
    ORV::UvelToolkit::Ads::AdsController* ads = nullptr;
    ORV::UvelToolkit::Ads::UIFakeVideoAd* video = nullptr;
};

TEST_F(DevBridge, InDevelopmentModeRewardedVideosArePlayedByTheFakeProvider) {
    DevMode dev;
    MetaPelk* bridge = MakeWithFakeAds();
    EXPECT_TRUE(bridge->IsRewardedVideoAvailable());
    std::vector<bool> answers;
    auto record = [&](bool rewarded) { answers.push_back(rewarded); };
    bridge->ShowRewardedVideo(record, "Revive");
    EXPECT_TRUE(video->GetSceneObject().IsSelfActive());
    // Unlike the adapter's immediate answer, this one waits for the video: Finish() reports true
    // and Skip() false. The first video is finished before the second is asked for.
    EXPECT_TRUE(answers.empty());
    video->Finish();
    bridge->ShowRewardedVideo(record, "multiplyCoins");
    video->Skip();
    EXPECT_EQ(answers, (std::vector<bool>{true, false}));
    // The switch still rules: no rewarded video when the cohort has them off.
    ABFeaturesController::Instance()->ClearCache();
    // The controller points at this same definition, so the change reaches it without a rebuild
    // once the answer cached by the first availability check is gone.
    SetFeature(ABFeatures::Ads_Rewarded, false);
    EXPECT_FALSE(bridge->IsRewardedVideoAvailable());
}

TEST_F(DevBridge, OutsideDevelopmentModeTheFakeProviderIsIgnored) {
    MetaPelk* bridge = MakeWithFakeAds();
    EXPECT_FALSE(bridge->IsRewardedVideoAvailable());
    std::vector<bool> answers;
    bridge->ShowRewardedVideo([&](bool rewarded) { answers.push_back(rewarded); }, "Revive");
    // The panel stays closed although everything is wired up, and the reward is granted at once,
    // as it is without any ads controller.
    EXPECT_FALSE(video->GetSceneObject().IsSelfActive());
    EXPECT_EQ(answers, std::vector<bool>{true});
}

}  // namespace
