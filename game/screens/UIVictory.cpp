/*
 * Shows the result of a won level, then offers the ways to take the coins and leave. Show fills
 * the counters and hides the exits; ShowContinuesButton brings them back after the interstitial.
 * The collect button and a watched rewarded video compete for one credit, guarded by canGetMoney,
 * and the paths out share one leave, guarded by leaving. Show resets both flags, so they hold for
 * a single showing.
 */
#include "game/screens/UIVictory.h"

#include "ORV/ABFeatures.h"
#include "ORV/IPelk.h"
#include "Toolkit/ABTests/ABFeaturesController.h"
#include "engine/core/SceneObject.h"
#include "game/core/AppController.h"
#include "game/core/CoreController.h"
#include "game/core/ScoreController.h"

using ORV::UvelToolkit::ABTests::ABFeaturesController;
using ORV::UvelToolkit::UI::UIIncrementableCounter;

namespace {

engine::ui::Button* ButtonIn(const engine::Ref<engine::SceneObject>& holder) {
    engine::SceneObject* o = holder.Get();
    return o ? o->FindInDescendants<engine::ui::Button>(true) : nullptr;
}

// A scene without a features controller counts as the feature being off.
bool FeatureOn(const char* id) {
    ABFeaturesController* features = ABFeaturesController::Instance();
    return features && features->IsFeatureActive(id, true);
}

}  // namespace

void UIVictory::OnSetup() {
    // A repeated set-up would otherwise leave two subscriptions, and one stop of the gauge would
    // ask for two videos.
    Unsubscribe();
    if (UIValueForGaugeMultiply* gauge = currencyMultiplierGaugeButton.Get()) {
        // Remembered so that Unsubscribe uses the gauge that issued stopToken, whatever the public
        // slot holds by then.
        subscribedGauge = gauge;
        stopToken = gauge->OnStop.Subscribe([this](UIValueForGaugeMultiply* g) { MultiplyCurrencies(g); });
    }
    if (!collectClick.Bind(ButtonIn(continueCoins), [this] { CollectAndContinue(); }))
        WarnMissing("continueCoins with a button", "a won score cannot be collected");
    if (!continueClick.Bind(ButtonIn(continueNoCoins), [this] { Continue(); }))
        WarnMissing("continueNoCoins with a button", "a level won with no score cannot be left");
}

void UIVictory::Unsubscribe() {
    if (UIValueForGaugeMultiply* gauge = subscribedGauge.Get()) gauge->OnStop.Unsubscribe(stopToken);
    subscribedGauge = nullptr;
}

void UIVictory::Show() {
    UIMenu::Show();
    leaving = false;
    canGetMoney = true;
    AppController* app = appController.Get();
    const CoreController* core = Core();
    const ScoreController* scores = core ? core->scoreController.Get() : nullptr;
    const std::int64_t score = scores ? scores->Score() : 0;
    if (UIIncrementableCounter* counter = scoreCounter.Get()) {
        // Init puts the counter back to 0, so the count starts there and not from the score of an
        // earlier showing.
        counter->Init(0);
        counter->SetTargetValue(score);
    }
    // The gauge and both exits stay hidden until the interstitial is done, so the player cannot
    // collect or leave while it is pending.
    if (UIValueForGaugeMultiply* gauge = currencyMultiplierGaugeButton.Get()) gauge->GetSceneObject().SetActive(false);
    if (engine::SceneObject* o = continueCoins.Get()) o->SetActive(false);
    if (engine::SceneObject* o = continueNoCoins.Get()) o->SetActive(false);
    if (UIIncrementableCounter* counter = levelCounter.Get()) counter->Init(app ? app->GetPlayerLevel() : 0);
    // The test is >= because the win is saved before this screen opens: a new record of 120 is
    // compared with a stored best that is already 120.
    if (engine::SceneObject* badge = best.Get()) badge->SetActive(score >= (app ? app->GetBestScore() : 0));
    AfterInterstitial(&UIVictory::ShowContinuesButton);
}

void UIVictory::ShowContinuesButton() {
    const CoreController* core = Core();
    const ScoreController* scores = core ? core->scoreController.Get() : nullptr;
    const auto s = static_cast<std::int32_t>(scores ? scores->Score() : 0);
    ORV::IPelk* bridge = Bridge();
    // All four conditions are needed, since the gauge's only reward comes through a rewarded
    // video: both features on, a bridge present and a video ready.
    const bool offered = FeatureOn(ABFeatures::Ads_Rewarded) && FeatureOn(ABFeatures::Multiply_Currencies_Gauge_On_Victory) &&
                         bridge && bridge->IsRewardedVideoAvailable();
    if (UIValueForGaugeMultiply* gauge = currencyMultiplierGaugeButton.Get()) {
        gauge->GetSceneObject().SetActive(offered);
        if (offered) {
            // Setup clears the previous tap and stores the score before StartGauge sets the gauge
            // moving.
            gauge->Setup(s);
            gauge->StartGauge();
        }
    }
    // With a score of 35 only the collect button shows, with 0 only the continue button, so the
    // two are not offered together.
    if (engine::SceneObject* o = continueCoins.Get()) o->SetActive(s > 0);
    if (engine::SceneObject* o = continueNoCoins.Get()) o->SetActive(s == 0);
}

void UIVictory::CollectAndContinue() {
    // The flag is cleared before the credit, so a second tap credits nothing, and LeaveLater then
    // ignores it too. It also shuts out a video that finishes afterwards.
    if (canGetMoney) {
        canGetMoney = false;
        if (CoreController* core = Core()) core->WinCurrencies();
    }
    LeaveLater();
}

// Credits nothing and skips the wait; setting leaving also stops a later LeaveLater from starting
// a second leave.
void UIVictory::Continue() {
    if (leaving) return;
    leaving = true;
    Quit();
}

void UIVictory::MultiplyCurrencies(UIValueForGaugeMultiply* gauge) {
    ORV::IPelk* bridge = Bridge();
    if (!bridge || !gauge) return;
    // The video may end long after this call, so the callback holds references it can test and the
    // number of the showing that asked.
    const engine::Ref<UIVictory> self = this;
    const engine::Ref<UIValueForGaugeMultiply> stopped = gauge;
    const unsigned showing = Showings();
    bridge->ShowRewardedVideo(
        [self, stopped, showing](bool seen) {
            UIVictory* v = self.Get();
            if (!seen || !v || v->Showings() != showing) return;
            // The plain score may have been collected while the video was pending. In that case
            // the video adds nothing, and LeaveLater finds the leave already started.
            if (v->canGetMoney) {
                v->canGetMoney = false;
                const UIValueForGaugeMultiply* g = stopped.Get();
                // GetCurrentValue already includes the multiplier: a score of 50 stopped at 3.7
                // credits 150. The gauge is read here, after the video, and gives 0 if it has been
                // destroyed.
                if (CoreController* core = v->Core()) core->WinCurrenciesRaw(static_cast<std::int32_t>(g ? g->GetCurrentValue() : 0));
            }
            v->LeaveLater();
        },
        "multiplyCoins");
}

void UIVictory::LeaveLater() {
    if (leaving) return;
    // Set before the routine starts, so taps during the wait cannot queue another Quit.
    leaving = true;
    StartRoutine(LeaveAfter(collectDuration));
}

engine::Routine UIVictory::LeaveAfter(float seconds) {
    co_await engine::WaitRealSeconds(seconds);
    Quit();
}

// The screen hides itself even when there is no application controller to tell.
void UIVictory::Quit() {
    if (AppController* app = appController.Get()) app->Quit();
    Hide();
}
