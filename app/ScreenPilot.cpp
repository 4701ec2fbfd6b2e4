#include "app/ScreenPilot.h"

#include "Toolkit/Ads/UIFakeVideoAd.h"
#include "Toolkit/UI/UIMenusController.h"
#include "app/Autopilot.h"
#include "app/LevelRecorder.h"
#include "engine/core/Log.h"
#include "engine/core/Scene.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Time.h"
#include "engine/platform/Input.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Selectable.h"
#include "game/core/AppController.h"
#include "game/core/CoreController.h"
#include "game/screens/UIRootController.h"

namespace app {

using engine::ui::Selectable;

namespace {

/// The first button below a holder object, or null.
Selectable* ButtonIn(engine::SceneObject* holder) {
    return holder ? holder->FindInDescendants<engine::ui::Button>(false) : nullptr;
}

bool Active(const engine::SceneObject* o) { return o && o->IsActiveInScene(); }

}  // namespace

void ScreenPilot::SetRacePilot(Autopilot* pilot) { racePilot = pilot; }

void ScreenPilot::SetRecorder(LevelRecorder* levels) { recorder = levels; }

engine::Vector2 ScreenPilot::ScreenPoint(engine::Component& widget) {
    engine::ui::RectTransform* rt = engine::ui::RectTransform::Of(widget.GetSceneObject());
    if (!rt) return widget.GetTransform().Position();
    rt->LayoutChain();
    return rt->WorldRect().Centre();
}

bool ScreenPilot::Bind() {
    if (root.Get()) return true;
    engine::Scene* scene = GetScene();
    UIRootController* r = scene ? scene->Find<UIRootController>() : nullptr;
    if (!r) return false;
    root = r;
    menus = r->Find<ORV::UvelToolkit::UI::UIMenusController>();
    return true;
}

bool ScreenPilot::Shown(const UIMenu* menu) const {
    if (!menu || !menu->GetSceneObject().IsActiveInScene()) return false;
    // A menu that plays its hide animation is still active, but no longer on the stack.
    const auto* m = menus.Get();
    if (!m) return true;
    for (const auto& entry : m->popupStack)
        if (entry.Get() == menu) return true;
    return false;
}

Selectable* ScreenPilot::FromVictory() {
    UIVictory* victory = root->victory.Get();
    if (victory->Showings() != victoryShowing) {
        victoryShowing = victory->Showings();
        multiply = false;
        multiplyChosen = false;
        multiplyTappedAt = -1.0;
    }
    const double now = engine::Time::RealTime();
    if (UIValueForGaugeMultiply* gauge = victory->currencyMultiplierGaugeButton.Get(); gauge && Active(&gauge->GetSceneObject())) {
        if (!multiplyChosen) {
            multiplyChosen = true;
            ++gaugesOffered;
            multiply = gaugesOffered == 1 || Chance(MULTIPLY_CHANCE);  // the first offer is always taken
            // Stopped anywhere along the swing, not always at the same phase.
            multiplyFrom = now + std::uniform_real_distribution<double>(0.0, GAUGE_WAIT)(random);
        }
        if (multiply && multiplyTappedAt < 0.0 && gauge->button.Get()) return now >= multiplyFrom ? gauge->button.Get() : nullptr;
    }
    // After a tap on the gauge the video and the leave follow; collect only if they never come.
    if (multiplyTappedAt >= 0.0 && now - multiplyTappedAt < STUCK) return nullptr;
    if (Active(victory->continueCoins.Get())) return ButtonIn(victory->continueCoins.Get());
    if (Active(victory->continueNoCoins.Get())) return ButtonIn(victory->continueNoCoins.Get());
    return nullptr;
}

Selectable* ScreenPilot::FromGameOver() {
    UIGameOver* over = root->gameOver.Get();
    if (Active(over->respawnCont.Get()) && over->reviveButton.Get()) return over->reviveButton.Get();
    if (Active(over->retryCont.Get())) return over->retryButton.Get();
    return nullptr;
}

Selectable* ScreenPilot::FromMainMenu() {
    UIMainMenu* menu = root->mainMenu.Get();
    if (menu->Showings() != menuShowing) {
        menuShowing = menu->Showings();
        ++menuVisits;
        // The first visit always looks at the settings, so every run goes through them once.
        openSettings = menu->settings.Get() && menu->settingsButton.Get() && (menuVisits == 1 || Chance(SETTINGS_CHANCE));
        soundToggled = false;
    }
    if (openSettings) return menu->settingsButton.Get();
    return menu->playButton.Get();
}

Selectable* ScreenPilot::FromRace() {
    UICoreGame* game = root->coreGame.Get();
    const double now = engine::Time::GameTime();
    if (game->Showings() != raceShowing) {
        raceShowing = game->Showings();
        ++races;
        // The first race always asks to quit (and stays), so every run answers the question once.
        quitThisRace = game->quitButton.Get() && (races == 1 || Chance(QUIT_CHANCE)) && quitDuringRaces;
        quitAt = now + 2.0 + 3.0 * std::uniform_real_distribution<double>(0.0, 1.0)(random);
    }
    const CoreController* core = game->appController.Get() ? game->appController->coreGame.Get() : nullptr;
    if (!quitThisRace || now < quitAt || !core || core->GameStateMachine.CurrentState() != &core->GS_STARTED) return nullptr;
    holdRacer = true;
    return game->quitButton.Get();
}

Selectable* ScreenPilot::Wanted() {
    // A video placeholder covers everything: wait for its finish button. The scene is searched
    // for placeholders a few times a second, not every frame: that walk was a quarter of a
    // headless race, and a button is pressed only once it has stood far longer anyway.
    if (--framesToAdLookUp <= 0) {
        framesToAdLookUp = AD_LOOK_UP_FRAMES;
        ads.clear();
        GetScene()->FindAll(ads);
        adRefs.clear();
        for (ORV::UvelToolkit::Ads::UIFakeVideoAd* ad : ads) adRefs.emplace_back(ad);
    }
    for (const engine::Ref<ORV::UvelToolkit::Ads::UIFakeVideoAd>& ref : adRefs)
        if (ORV::UvelToolkit::Ads::UIFakeVideoAd* ad = ref.Get(); ad && Active(&ad->GetSceneObject()))
            return Active(ad->finishButton.Get()) ? ButtonIn(ad->finishButton.Get()) : nullptr;

    UICoreGame* game = root->coreGame.Get();
    if (UIConfirmPopup* popup = game ? game->quitConfirmPopup.Get() : nullptr; Shown(popup)) {
        holdRacer = true;
        return popup->cancelButton.Get();
    }
    UIMainMenu* menu = root->mainMenu.Get();
    if (UISettings* settings = menu ? menu->settings.Get() : nullptr; Shown(settings)) {
        openSettings = false;
        if (!soundToggled && settings->soundsToggle.Get()) return settings->soundsToggle.Get();
        return settings->closeButton.Get();
    }
    if (root->victory.Get() && Shown(root->victory.Get())) return FromVictory();
    if (root->gameOver.Get() && Shown(root->gameOver.Get())) return FromGameOver();
    if (menu && Shown(menu)) return FromMainMenu();
    if (game && Shown(game)) return FromRace();
    return nullptr;
}

void ScreenPilot::OnFrame() {
    if (!input || !Bind()) return;
    const double now = engine::Time::RealTime();
    holdRacer = false;
    Selectable* w = Wanted();
    if (Autopilot* pilot = racePilot.Get()) pilot->HoldOff(holdRacer);
    if (w != wanted.Get()) {
        wanted = w;
        wantedSince = now;
        taps = 0;
    }
    if (!w || w == givenUp.Get()) return;
    if (!w->GetSceneObject().IsActiveInScene() || !w->IsInteractable()) {
        wantedSince = now;  // it must stand still, ready, before it is tapped
        return;
    }
    if (now - wantedSince < SETTLE || input->IsFingerDown()) return;
    UIVictory* victory = root->victory.Get();
    const bool collect = victory && w == ButtonIn(victory->continueCoins.Get());
    const float gap = collect && taps == 1 ? DOUBLE_TAP : RETAP;
    if (taps > 0 && now - tappedAt < gap) return;
    if (taps >= MAX_TAPS) {
        // Still the one wanted a whole retap after the last tap: nothing it does moves the
        // screens on.
        givenUp = w;
        const std::string message = fmt::format("the button {} did not respond to {} taps", w->Name(), taps);
        engine::Log::Error("Autoplay gives up: {}", message);
        if (LevelRecorder* r = recorder.Get()) r->ReportError(message);
        return;
    }
    engine::Log::Info("Autoplay taps {}", w->Name());
    input->Tap(ScreenPoint(*w));
    ++taps;
    tappedAt = now;

    // What the tap was for, so that the next choice moves on.
    UIMainMenu* menu = root->mainMenu.Get();
    UISettings* settings = menu ? menu->settings.Get() : nullptr;
    if (settings && w == settings->soundsToggle.Get()) soundToggled = true;
    if (UICoreGame* game = root->coreGame.Get(); game && w == game->quitButton.Get()) quitThisRace = false;
    if (UIValueForGaugeMultiply* gauge = victory ? victory->currencyMultiplierGaugeButton.Get() : nullptr; gauge && w == gauge->button.Get())
        multiplyTappedAt = now;
}

}  // namespace app
