// The advertising layer: requests that cannot be served answer Failed exactly once, requests that
// can are handed to the provider, banners only log; the placeholder video counts real time, shows
// its finish button once its time is up and answers Finished or (when allowed) Skipped; and the
// pack's placeholder screen works with a finger.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "../../engine/ui/UiTestKit.h"
#include "Toolkit/Ads/AdsController.h"
#include "Toolkit/Ads/FakeAdsProvider.h"
#include "Toolkit/Ads/UIFakeVideoAd.h"
#include "Toolkit/Ads/UvelMonetV3AdsProvider.h"
#include "engine/assets/AssetDatabase.h"
#include "engine/core/Instantiate.h"
#include "engine/core/Log.h"
#include "engine/core/Time.h"

namespace {

using namespace ORV::UvelToolkit::Ads;
using engine::LogLevel;

/// Every answer a request received.
struct Answers {
    // A list rather than a last value, so comparing it whole checks the number and the order of
    // the answers at once; a repeated answer shows up as an extra element.
    std::vector<AdResult> got;
    // The returned callback holds a pointer to this object, so the Answers must outlive the
    // request and stay where it is. Several requests may share one Answers; their results are
    // appended in the order they arrive.
    AdCallback Callback() {
        return [this](AdResult r) { got.push_back(r); };
    }
};

/// A provider whose readiness is set by the test and that records what it is asked.
class ScriptedProvider : public IAdsProvider {
public:
    // One flag decides both video kinds, while banners have their own, which starts false so that
    // a refusal can be tested first.
    bool ready = true, bannerReady = false;
    std::vector<std::string> calls;
    // The last video request's callback, which a test calls to play the provider's part. Both
    // video kinds share this slot, so a second request overwrites an unanswered first one.
    AdCallback pending;

    bool InterstitialReady() override { return ready; }
    void ShowInterstitialAd(AdCallback c) override { calls.push_back("interstitial"); pending = std::move(c); }
    bool RewardedReady() override { return ready; }
    void ShowRewardedAd(AdCallback c) override { calls.push_back("rewarded"); pending = std::move(c); }
    bool BannerReady() override { return bannerReady; }
    void ShowBanner() override { calls.push_back("show banner"); }
    void HideBanner() override { calls.push_back("hide banner"); }
};

class AdsFront : public ::testing::Test {
protected:
    // The provider is left unset here, so a test that assigns none exercises the controller
    // without one.
    void SetUp() override { ads = scene.CreateObject("Ads")->AddComponent<AdsController>(); }
    engine::Scene scene;
    AdsController* ads = nullptr;
};

TEST_F(AdsFront, RequestsThatCannotBeServedAreAnsweredFailedOnce) {
    struct Case {
        const char* what;
        IAdsProvider* provider;
        // A missing provider is reported as an error, a provider that merely has nothing to show
        // as information.
        LogLevel level;
        const char* interstitialMessage;
        const char* rewardedMessage;
    };
    engine::SceneObject* o = scene.CreateObject("Providers");
    // The two components are added while the table is being built and get no panels or other
    // settings, so they are tested just as they come.
    const Case cases[] = {
        {"no provider", nullptr, LogLevel::ERROR, "No video provider defined", "No video provider defined"},
        {"fake provider without panels", o->AddComponent<FakeAdsProvider>(), LogLevel::INFO, "Interstitial ad provider not ready",
         "Rewarded ad provider not ready"},
        {"engine service", o->AddComponent<UvelMonetV3AdsProvider>(), LogLevel::INFO, "Interstitial ad provider not ready",
         "Rewarded ad provider not ready"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ads->provider = c.provider;
        // Fresh for each case, so a vector of exactly one Failed proves one answer per request
        // instead of a sum over the cases.
        Answers interstitial, rewarded;
        {
            // Each request gets a capture in a scope of its own. Without a provider both requests
            // log the same text, so one shared capture would count 2 at the second check.
            engine::LogCapture log;
            ads->ShowVideoAd(interstitial.Callback());
            EXPECT_EQ(log.Count(c.level, c.interstitialMessage), 1);
        }
        {
            engine::LogCapture log;
            ads->ShowRewardedAd(rewarded.Callback());
            EXPECT_EQ(log.Count(c.level, c.rewardedMessage), 1);
        }
        EXPECT_EQ(interstitial.got, std::vector<AdResult>{AdResult::Failed});
        EXPECT_EQ(rewarded.got, std::vector<AdResult>{AdResult::Failed});
        // The first case asks this with a null provider, so the queries must answer false there
        // and not dereference it.
        EXPECT_FALSE(ads->RewardedVideoReady());
        EXPECT_FALSE(ads->BannerReady());
    }
}

TEST_F(AdsFront, AReadyProviderGetsTheRequestAndAnswersItItself) {
    auto* provider = scene.CreateObject("Provider")->AddComponent<ScriptedProvider>();
    ads->provider = provider;
    Answers answers;
    ads->ShowRewardedAd(answers.Callback());
    // Having handed the request over, the controller must not answer as well; the first result may
    // come only from the provider.
    EXPECT_TRUE(answers.got.empty());
    // Ends the test here if no callback arrived, because the next line calls it.
    ASSERT_TRUE(provider->pending);
    provider->pending(AdResult::Skipped);
    ads->ShowVideoAd(answers.Callback());
    provider->pending(AdResult::Finished);
    EXPECT_EQ(provider->calls, (std::vector<std::string>{"rewarded", "interstitial"}));
    EXPECT_EQ(answers.got, (std::vector<AdResult>{AdResult::Skipped, AdResult::Finished}));
    EXPECT_TRUE(ads->RewardedVideoReady());
}

TEST_F(AdsFront, BannersAreShownWhenReadyAndHiddenWithoutAsking) {
    auto* provider = scene.CreateObject("Provider")->AddComponent<ScriptedProvider>();
    engine::LogCapture log;
    ads->ShowBanner();
    ads->HideBanner();
    // One error from ShowBanner and one from HideBanner: hiding without a provider is reported
    // too.
    EXPECT_EQ(log.Count(LogLevel::ERROR, "No video provider defined"), 2);
    ads->provider = provider;
    ads->ShowBanner();
    EXPECT_TRUE(log.Contains(LogLevel::INFO, "Banner ad provider not ready"));
    provider->bannerReady = true;
    ads->ShowBanner();
    ads->HideBanner();
    // ShowBanner ran three times but is recorded once: the first call had no provider and the
    // second met one that was not ready.
    EXPECT_EQ(provider->calls, (std::vector<std::string>{"show banner", "hide banner"}));
}

/// A placeholder video panel built in code: a canvas with the panel, its gauge, its finish button
/// and its skip button.
class FakeVideo : public ui_test::UiTest {
protected:
    void SetUp() override {
        UiTest::SetUp();
        engine::SceneObject* canvas = MakeCanvas("FakeAd");
        // The panel starts hidden, so a test that later finds it shown knows that Show activated
        // it.
        canvas->SetActive(false);
        gauge = Make<engine::ui::Image>("Gauge", canvas, ui_test::Centred({0, 0}, {800, 20}));
        finish = MakeRect("Finish", canvas, ui_test::Centred({0, -400}, {400, 150}));
        finish->AddComponent<engine::ui::Image>();
        finish->AddComponent<engine::ui::Button>();
        skip = Make<engine::ui::Button>("Skip", canvas, ui_test::Centred({300, 800}, {200, 100}));
        skip->GetSceneObject().AddComponent<engine::ui::Image>();
        countdown = Make<engine::ui::TextLabel>("Countdown", canvas, ui_test::Centred({0, 200}, {300, 100}));
        video = canvas->AddComponent<UIFakeVideoAd>();
        // The tests' waits are chosen around these 3 s; changing the value means changing them,
        // the gauge fraction and the countdown texts.
        video->duration = 3.f;
        video->gaugeImage = gauge;
        video->finishButton = finish;
        video->skipButton = skip;
        video->countdownLabel = countdown;
        MakeEventSystem();
    }
    /// Frames of real time until `seconds` have passed since the call.
    void Wait(float seconds) {
        // Measured on real time, so the loop also ends when the time scale is 0. The small
        // tolerance keeps rounding in the summed frame times from costing an extra frame.
        const double end = engine::Time::RealTime() + seconds;
        while (engine::Time::RealTime() < end - 1e-6) Frame();
    }
    bool Shown() const { return video->GetSceneObject().IsSelfActive(); }
    /// The screen point at the centre of `o`'s rectangle.
    engine::Vector2 CentreOf(engine::SceneObject& o) { return engine::ui::RectTransform::Of(o)->WorldRect().Centre(); }

    UIFakeVideoAd* video = nullptr;
    engine::ui::Image* gauge = nullptr;
    engine::SceneObject* finish = nullptr;
    engine::ui::Button* skip = nullptr;
    engine::ui::TextLabel* countdown = nullptr;
    Answers answers;
};

TEST_F(FakeVideo, TheFinishButtonShowsOnceTheDurationHasPassedInRealTime) {
    engine::Time::SetTimeScale(0.f);  // a paused game does not hold the video up
    video->Show(answers.Callback());
    EXPECT_TRUE(Shown());
    EXPECT_FALSE(finish->IsSelfActive());
    // The countdown rounds up: 3 s left reads "3", and after 1.5 s the remaining 1.5 s reads "2".
    // At the end the text is empty, not "0".
    EXPECT_EQ(countdown->Text(), "3");
    Wait(1.5f);
    EXPECT_FALSE(finish->IsSelfActive());
    // 1.5 s of 3 s is half the gauge; the tolerance of 0.02 allows for waits that end on a whole
    // frame.
    EXPECT_NEAR(gauge->fillAmount, 0.5f, 0.02f);
    EXPECT_EQ(countdown->Text(), "2");
    // Brings the total to about 2.9 s, just short of the duration. The 0.12 s that follow carry it
    // past 3 s, so the button's appearance is pinned between the two.
    Wait(1.4f);
    EXPECT_FALSE(finish->IsSelfActive());
    Wait(0.12f);
    EXPECT_TRUE(finish->IsSelfActive());
    EXPECT_FLOAT_EQ(gauge->fillAmount, 1.f);
    EXPECT_EQ(countdown->Text(), "");
    Wait(10.f);
    EXPECT_TRUE(Shown());  // it never closes by itself
    EXPECT_TRUE(answers.got.empty());
    Tap(CentreOf(*finish));
    EXPECT_EQ(answers.got, std::vector<AdResult>{AdResult::Finished});
    EXPECT_FALSE(Shown());
    // The tap has already answered and closed the panel, so another Finish must not call the
    // callback again.
    video->Finish();
    EXPECT_EQ(answers.got.size(), 1u);
    // The time scale is static state that outlives this fixture, so it has to be put back for the
    // tests that run afterwards.
    engine::Time::SetTimeScale(1.f);
}

TEST_F(FakeVideo, SkippingAnswersSkippedOnlyWhenAllowed) {
    video->Show(answers.Callback());
    EXPECT_FALSE(skip->GetSceneObject().IsSelfActive());  // no skip button to press
    // Called directly, since the button is hidden: Skip itself must check canSkip, which this test
    // has not yet set and which therefore has to default to false.
    video->Skip();
    EXPECT_TRUE(Shown());
    EXPECT_TRUE(answers.got.empty());
    // Finish does not wait for the duration. It answers Finished at once, which is the first entry
    // in the list checked at the end.
    video->Finish();
    // Set before Show, which is where the skip button's visibility is brought in line with it.
    video->canSkip = true;
    video->Show(answers.Callback());
    Frame();
    Tap(CentreOf(skip->GetSceneObject()));
    EXPECT_EQ(answers.got, (std::vector<AdResult>{AdResult::Finished, AdResult::Skipped}));
    EXPECT_FALSE(Shown());
}

TEST_F(FakeVideo, ANewRequestWhileShowingAnswersTheEarlierOneFailedAndStartsAgain) {
    Answers later;
    video->Show(answers.Callback());
    Wait(2.f);
    video->Show(later.Callback());
    EXPECT_EQ(answers.got, std::vector<AdResult>{AdResult::Failed});
    // 4 s have passed since the first Show but only 2 s since the second. A clock that was not
    // restarted would have shown the finish button by now.
    Wait(2.f);
    EXPECT_FALSE(finish->IsSelfActive());
    video->Finish();
    EXPECT_EQ(later.got, std::vector<AdResult>{AdResult::Finished});
    // Finish answered the later request alone; the earlier callback was dropped once it had
    // received Failed.
    EXPECT_EQ(answers.got.size(), 1u);
}

TEST_F(FakeVideo, AnAnswerMayAskForTheNextVideoAtOnce) {
    int shown = 0;
    AdCallback again = [&](AdResult) {
        // This runs inside Finish. The old callback must be released and the panel closed before
        // the answer is given, or the rest of Finish would undo the Show made here.
        if (++shown == 1) video->Show([&](AdResult) { ++shown; });
    };
    video->Show(again);
    video->Finish();
    // A count of 2 would mean that the same Finish had also answered the second video.
    EXPECT_EQ(shown, 1);
    EXPECT_TRUE(Shown());
}

TEST_F(FakeVideo, TheFakeProviderPlaysItsPanelsAndIsReadyExactlyWhenItHasThem) {
    auto* provider = scene->CreateObject("Provider")->AddComponent<FakeAdsProvider>();
    auto* ads = scene->CreateObject("Ads")->AddComponent<AdsController>();
    ads->provider = provider;
    // Only the rewarded panel is assigned, and no frame runs before the checks, so readiness must
    // be read from the field at the time of asking, separately for each kind.
    provider->fakeRewardedVideoAdObj = video;
    EXPECT_TRUE(ads->RewardedVideoReady());
    EXPECT_FALSE(provider->InterstitialReady());
    ads->ShowVideoAd(answers.Callback());
    EXPECT_EQ(answers.got, std::vector<AdResult>{AdResult::Failed});
    // The refused interstitial must not fall back on the rewarded panel.
    EXPECT_FALSE(Shown());
    ads->ShowRewardedAd(answers.Callback());
    EXPECT_TRUE(Shown());
    video->Finish();
    EXPECT_EQ(answers.got, (std::vector<AdResult>{AdResult::Failed, AdResult::Finished}));
}

class PackFakeVideo : public ui_test::UiTest {};

TEST_F(PackFakeVideo, ThePacksPlaceholderScreenIsPlayedWithAFinger) {
    engine::AssetDatabase db;
    const engine::SceneObject* panelTemplate = db.LoadTemplate("ui/fake_ad.json");
    ASSERT_NE(panelTemplate, nullptr);
    engine::SceneObject* panel = engine::Instantiate(*panelTemplate);
    ASSERT_NE(panel, nullptr);
    MakeEventSystem();
    auto* video = panel->Find<UIFakeVideoAd>();
    ASSERT_NE(video, nullptr);
    EXPECT_FALSE(panel->IsSelfActive());
    // These references come from the pack's data. All four must be set, because the code below
    // dereferences the buttons.
    ASSERT_TRUE(video->finishButton.Get() && video->skipButton.Get() && video->gaugeImage.Get() && video->countdownLabel.Get());

    Answers answers;
    video->Show(answers.Callback());
    Frame();
    engine::SceneObject& skip = video->skipButton->GetSceneObject();
    // Two false values would pass here too, but the tap below must then answer Skipped, so the
    // pack's screen has to allow skipping.
    ASSERT_EQ(video->canSkip, skip.IsSelfActive());
    Tap(engine::ui::RectTransform::Of(skip)->WorldRect().Centre());
    EXPECT_EQ(answers.got, std::vector<AdResult>{AdResult::Skipped});

    // The same panel is used again after a skip, and its answer is appended to the first.
    video->Show(answers.Callback());
    // Runs frames for the pack's own duration plus 0.1 s of slack, counting each frame as 1/60 s,
    // so a changed duration in the data needs no change here.
    for (float t = 0.f; t <= video->duration + 0.1f; t += 1.f / 60.f) Frame();
    engine::SceneObject& finish = *video->finishButton.Get();
    ASSERT_TRUE(finish.IsSelfActive());
    Tap(engine::ui::RectTransform::Of(finish)->WorldRect().Centre());
    EXPECT_EQ(answers.got, (std::vector<AdResult>{AdResult::Skipped, AdResult::Finished}));
    EXPECT_FALSE(panel->IsSelfActive());
}

}  // namespace
