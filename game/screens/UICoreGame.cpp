/*
 * Feeds the in-race display from the score controller, the racer and the current section. Set-up
 * follows the score and wires the quit button; showing the screen attaches the racer's pick-up
 * event and clears leftover bubbles, and the frame update then moves the progress gauge. The
 * objects subscribed to are kept in references of their own, so unsubscribing reaches the ones the
 * tokens belong to even when the core game has moved on to another racer. Quitting and hiding
 * share frozeTime, which records that this screen stopped the clock.
 */
#include "game/screens/UICoreGame.h"

#include <algorithm>

#include "ORV/IPelk.h"
#include "Toolkit/Pooling/PoolsManager.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Time.h"
#include "game/core/AppController.h"
#include "game/core/CoreController.h"
#include "game/core/ScoreController.h"
#include "game/levels/Section.h"
#include "game/race/Character.h"

using ORV::UvelToolkit::UIAlignToWorldTarget;
using ORV::UvelToolkit::Pooling::PoolsManager;
using ORV::UvelToolkit::UI::UIIncrementableCounter;

void UICoreGame::OnSetup() {
    // Without this a second set-up would overwrite scoreToken and leave OnScore subscribed twice.
    Unsubscribe();
    CoreController* core = Core();
    if (ScoreController* s = core ? core->scoreController.Get() : nullptr) {
        subscribedScore = s;
        scoreToken = s->onScore.Subscribe([this](std::int32_t, engine::Transform*, ScoreController::ScoreType) { OnScore(); });
    }
    if (UILevelSectionsProgression* bar = sectionsProgression.Get()) bar->Setup(appController.Get());
    if (!quitClick.Bind(quitButton.Get(), [this] { TryQuit(); }))
        WarnMissing("quitButton", "the race cannot be left from this screen");
    if (!quitConfirmPopup) WarnMissing("quitConfirmPopup", "quitting leaves the race without asking");
}

// Clearing both references makes a repeated call do nothing, as when the destructor follows
// OnDestroyed.
void UICoreGame::Unsubscribe() {
    if (ScoreController* s = subscribedScore.Get()) s->onScore.Unsubscribe(scoreToken);
    if (Character* c = subscribedRacer.Get()) c->OnRopeCountUp.Unsubscribe(pickupToken);
    subscribedScore = nullptr;
    subscribedRacer = nullptr;
}

void UICoreGame::Show() {
    UIMenu::Show();
    AppController* app = appController.Get();
    if (UIIncrementableCounter* l = level.Get()) l->SetTargetValue((app ? app->GetPlayerLevel() : 0) + 1);
    if (UIIncrementableCounter* s = score.Get()) s->Init(0);
    if (UILevelSectionsProgression* bar = sectionsProgression.Get()) bar->InitSections();
    if (!initRopeCountUp) {
        // Has to come before the new subscription, which overwrites the pickupToken needed to end
        // the old one.
        if (Character* old = subscribedRacer.Get()) old->OnRopeCountUp.Unsubscribe(pickupToken);
        subscribedRacer = nullptr;
        const CoreController* core = Core();
        if (Character* racer = core ? core->PlayerCharacter() : nullptr) {
            subscribedRacer = racer;
            pickupToken = racer->OnRopeCountUp.Subscribe([this] { OnRopeCountUp(); });
        }
        initRopeCountUp = true;
    }
    PoolsManager::ReleaseAllPooledChildren(spawnCont.Get());
    // A released bubble must not be counted on: with this reference empty the next pick-up starts
    // a fresh one, even within reuseSizeUpDelay of the last.
    poppingSizeUp = nullptr;
    alignToTarget = nullptr;
    if (auto* gauge = raceProgress.Get()) gauge->QuickResetToLevel(0, RaceProgress());
}

void UICoreGame::Hide() {
    UIMenu::Hide();
    Unfreeze();
}

bool UICoreGame::OnBack() {
    TryQuit();
    return true;
}

void UICoreGame::Unfreeze() {
    // Undoes just a freeze made by TryQuit, so hiding the screen with no question open leaves the
    // time scale alone.
    if (!frozeTime) return;
    frozeTime = false;
    engine::Time::SetTimeScale(1.f);
}

void UICoreGame::TryQuit() {
    if (frozeTime) return;  // already asking
    const engine::Ref<UICoreGame> self = this;
    const engine::Ref<AppController> app = appController;
    // Holds the controller, not the screen, and looks it up again at each step, because the answer
    // and the end of the interstitial come later. Without a bridge there is nothing to wait for,
    // so it quits directly.
    auto leave = [app] {
        AppController* a = app.Get();
        if (!a) return;
        if (ORV::IPelk* bridge = Bridge()) bridge->ShowInterstitial([app] {
                if (AppController* later = app.Get()) later->Quit();
            });
        else a->Quit();
    };
    UIConfirmPopup* popup = quitConfirmPopup.Get();
    if (!popup) {
        leave();
        return;
    }
    engine::Time::SetTimeScale(0.f);
    frozeTime = true;
    popup->Show(
        [self, leave] {
            // Time runs again before leaving, so the way back to the menu does not start with the
            // scale at 0.
            if (UICoreGame* screen = self.Get()) screen->Unfreeze();
            leave();
        },
        [self] {
            if (UICoreGame* screen = self.Get()) screen->Unfreeze();
        });
}

void UICoreGame::OnScore() {
    // The event's own arguments are ignored; the counter is given the controller's total.
    const ScoreController* s = subscribedScore.Get();
    if (UIIncrementableCounter* counter = score.Get(); counter && s) counter->SetTargetValue(s->Score());
}

void UICoreGame::OnRopeCountUp() {
    const double now = engine::Time::GameTime();
    // The pause is measured from the last pick-up, not from the bubble's start. With a delay of
    // 0.5, pick-ups at 10.0, 10.3 and 10.9 show 1, 2 and then 1 on a new bubble, since 0.6 is over
    // the delay; a gap of exactly 0.5 still reuses the old one.
    if (now - sizeUpTime > reuseSizeUpDelay || !poppingSizeUp) {
        if (UIIncrementableCounter* previous = poppingSizeUp.Get()) PoolsManager::ReleaseObject(&previous->GetSceneObject());
        poppingSizeUp = PoolsManager::InstantiatePrefab(poppingSizeUpPrefab, spawnCont.Get(), engine::Vector3(0.f),
                                                        engine::Quaternion(1.f, 0.f, 0.f, 0.f), false);
        sizeUpValue = 0;
        UIIncrementableCounter* bubble = poppingSizeUp.Get();
        if (!bubble) return;
        bubble->Init(0);  // a bubble back from the pool starts from nothing, not its last count
        UIAlignToWorldTarget* align = bubble->Find<UIAlignToWorldTarget>();
        if (!align) align = bubble->GetSceneObject().AddComponent<UIAlignToWorldTarget>();
        alignToTarget = align;
        align->keepAligned = true;
        const CoreController* core = Core();
        const Character* racer = core ? core->PlayerCharacter() : nullptr;
        // Set anew for each fresh bubble, because one from the pool may still point at an earlier
        // racer.
        align->target = racer ? &racer->GetTransform() : nullptr;
    }
    UIIncrementableCounter* bubble = poppingSizeUp.Get();
    if (!bubble) return;
    bubble->SetTargetValue(++sizeUpValue);
    sizeUpTime = now;
    bubble->GetSceneObject().SetActive(true);
}

// The racer's share of the current section along z, clamped to 0..1: from 10 to 110, a racer at 35
// gives 0.25 and one at 120 gives 1. A missing piece, or an end less than 0.001 beyond the start,
// gives 0, which also keeps the division away from zero.
float UICoreGame::RaceProgress() const {
    const CoreController* core = Core();
    const Section* section = core ? core->CurrentSection() : nullptr;
    const Character* racer = core ? core->PlayerCharacter() : nullptr;
    if (!section || !racer || !section->startPosition || !section->endPosition) return 0.f;
    const float from = section->startPosition->Position().z, to = section->endPosition->Position().z;
    if (to - from < 1e-3f) return 0.f;
    return std::clamp((racer->GetTransform().Position().z - from) / (to - from), 0.f, 1.f);
}

void UICoreGame::OnFrame() {
    if (auto* gauge = raceProgress.Get()) gauge->SetTargetValue(RaceProgress(), 0);
}
