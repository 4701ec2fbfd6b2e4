/*
 * Show clears the state and hides both containers, then ShowRespawn, run through
 * AfterInterstitial, puts up either the revive offer or the retry button. OnFrame times the offer
 * and OfferRetry swaps the containers when it ends. Whether respawnCont is active is the only
 * record that an offer is running.
 */
#include "game/screens/UIGameOver.h"

#include "ORV/IPelk.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Time.h"
#include "game/core/AppController.h"
#include "game/core/CoreController.h"

void UIGameOver::OnSetup() {
    if (!retryClick.Bind(retryButton.Get(), [this] { Quit(); }))
        WarnMissing("retryButton", "a lost level cannot be left");
    if (!reviveClick.Bind(reviveButton.Get(), [this] { Revive(); }))
        WarnMissing("reviveButton", "the player cannot be revived");
    noThanksClick.Bind(noThanksButton.Get(), [this] { NoThanks(); });
}

void UIGameOver::Show() {
    UIMenu::Show();
    reviveAsked = false;
    leaving = false;
    const CoreController* core = Core();
    const CoreDef* def = core ? core->def.Get() : nullptr;
    duration = def ? def->maxReviveDuration : 5.f;
    // With both containers hidden, OnFrame returns early and cannot time an offer against the
    // showTime of an earlier showing.
    if (engine::SceneObject* o = retryCont.Get()) o->SetActive(false);
    if (engine::SceneObject* o = respawnCont.Get()) o->SetActive(false);
    AfterInterstitial(&UIGameOver::ShowRespawn);
}

void UIGameOver::ShowRespawn() {
    // The clock starts here rather than in Show, so time spent on the interstitial does not
    // shorten the offer.
    showTime = engine::Time::RealTime();
    const CoreController* core = Core();
    ORV::IPelk* bridge = Bridge();
    const bool offered = core && core->CanRevive() && bridge && bridge->IsRewardedVideoAvailable();
    if (engine::SceneObject* o = respawnCont.Get()) o->SetActive(offered);
    if (engine::SceneObject* o = retryCont.Get()) o->SetActive(!offered);
    if (auto* gauge = respawnGauge.Get()) gauge->QuickResetToLevel(0, 1.f);
}

void UIGameOver::OfferRetry() {
    if (engine::SceneObject* o = respawnCont.Get()) o->SetActive(false);
    if (engine::SceneObject* o = retryCont.Get()) o->SetActive(true);
}

void UIGameOver::OnFrame() {
    const engine::SceneObject* offer = respawnCont.Get();
    if (!offer || !offer->IsSelfActive()) return;
    // With a duration of 5 s, r is 0.6 after 2 s and reaches 0 after 5 s, which ends the offer.
    const float r = 1.f - static_cast<float>((engine::Time::RealTime() - showTime) / duration);
    if (r <= 0.f) OfferRetry();
    else if (auto* gauge = respawnGauge.Get()) gauge->SetTargetValue(r, 0);
}

void UIGameOver::Revive() {
    ORV::IPelk* bridge = Bridge();
    if (!bridge || reviveAsked || leaving) return;
    reviveAsked = true;
    // The callback may run after this screen is gone, so it holds a reference it can test instead
    // of a bare this.
    const engine::Ref<UIGameOver> self = this;
    bridge->ShowRewardedVideo(
        [self](bool seen) {
            UIGameOver* g = self.Get();
            // Cleared whatever the outcome, so a video that was not watched to its end can be
            // asked for again.
            if (g) g->reviveAsked = false;
            if (!seen || !g || g->leaving) return;
            CoreController* core = g->Core();
            // Only a race that is still over comes back: not one the player has left meanwhile.
            if (core && core->GameStateMachine.CurrentState() == &core->GS_GAME_OVER && core->CanRevive()) core->Revive();
        },
        "Revive");
}

void UIGameOver::NoThanks() { OfferRetry(); }

void UIGameOver::Quit() {
    if (leaving) return;
    leaving = true;
    if (AppController* app = appController.Get()) app->Quit();
}
