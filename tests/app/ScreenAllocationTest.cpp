// The real game headless, its screens driven by taps of the test's own (the screen pilot stands
// aside): every screen, once it has settled, runs its frames without a heap allocation, and so
// do the frames around a tap mid-race that changes nothing that lasts (the quit question opened
// and cancelled). A screen's first showing may allocate (its widgets' first frames); what is
// counted comes after. Frames in which a cable was laid, paid out or reeled in are left out, as
// in the race's own allocation test.
//
// Without pictures every allocator is counted. With pictures drawn (off-screen, the software GL
// driver) only operator new is: the driver takes memory from malloc for itself in every frame.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "Toolkit/Ads/UIFakeVideoAd.h"
#include "Toolkit/UI/UIMenusController.h"
#include "app/Autopilot.h"
#include "app/ScreenPilot.h"
#include "engine/core/Scene.h"
#include "engine/core/SceneObject.h"
#include "engine/platform/Input.h"
#include "engine/ui/Selectable.h"
#include "game/Registration.h"
#include "game/core/AppController.h"
#include "game/core/CoreController.h"
#include "game/race/Character.h"
#include "game/screens/UIDebugToggle.h"
#include "game/screens/UIRootController.h"
#include "support/AllocationCounter.h"
#include "support/HeadlessGame.h"
#include "support/RaceFrames.h"

namespace {

constexpr int SETTLE_FRAMES = 90;   // a screen's show animations and first frames are over
constexpr int COUNTED_FRAMES = 60;  // a second of a settled screen
constexpr int TAP_FRAMES = 45;      // from a tap until its screen has settled and its click has ended
constexpr int RACE_FRAMES = 60 * 300;  // the longest a race may take, and more

// Drives the game's screens by tapping their buttons and counts what frames allocate.
class ScreenDriver {
public:
    explicit ScreenDriver(tr::HeadlessExtras extras = {})
        : game(-1, 3, "assets", extras), window(extras.pictures) {
        if (!game.Started()) return;
        engine::Scene& scene = game.Scene();
        if (auto* pilot = scene.Find<app::ScreenPilot>()) pilot->SetEnabled(false);
        racer = scene.Find<app::Autopilot>();
        root = scene.Find<UIRootController>();
        menus = root ? root->Find<ORV::UvelToolkit::UI::UIMenusController>() : nullptr;
    }

    bool Ready() const { return game.Started() && racer && root && menus; }
    engine::Scene& Scene() { return game.Scene(); }
    UIRootController& Root() { return *root; }
    app::Autopilot& Racer() { return *racer; }

    /// Runs frames until `done` holds (then `settle` more); false if it never did.
    /// Video placeholders met on the way are watched to their end and closed.
    bool RunUntil(const std::function<bool()>& done, int settle = SETTLE_FRAMES, int limit = RACE_FRAMES) {
        for (int i = 0; i < limit && !done(); ++i) {
            Frame();
            if (i % 30 == 0) CloseVideos();
        }
        if (!done()) return false;
        for (int i = 0; i < settle; ++i) Frame();
        return true;
    }
    /// Allocations over the frames until `done` holds (at most `limit`), those that moved a cable
    /// left out.
    std::int64_t CountUntil(const std::function<bool()>& done, int limit = TAP_FRAMES) {
        std::int64_t total = 0;
        for (int i = 0; i < limit && !done(); ++i) total += Frame();
        return total;
    }
    /// Allocations over `frames` frames, those that moved a cable left out.
    std::int64_t Count(int frames) {
        std::int64_t total = 0;
        for (int i = 0; i < frames; ++i) total += Frame();
        return total;
    }
    bool FingerDown() { return game.Input().IsFingerDown(); }
    void Tap(engine::Component& widget) { game.Input().Tap(app::ScreenPilot::ScreenPoint(widget)); }
    /// Lifts the racer's finger (or gives it back) and waits until it is off the screen.
    void HoldRacer(bool hold) {
        racer->HoldOff(hold);
        if (hold) RunUntil([&] { return !FingerDown(); }, 2);
    }

    /// On the stack of shown menus (a hiding menu is still active but has left it).
    bool Shown(const engine::Component* menu) const {
        if (!menu || !menu->GetSceneObject().IsActiveInScene()) return false;
        for (const auto& entry : menus->popupStack)
            if (entry.Get() == menu) return true;
        return false;
    }
    CoreController& Core() const { return *root->appController->coreGame; }
    bool Racing() const {
        const AppController* app = root->appController.Get();
        const CoreController* core = app ? app->coreGame.Get() : nullptr;
        return core && core->GameStateMachine.CurrentState() == &core->GS_STARTED;
    }

    std::string Where() const {
        std::string s = Racing() ? "racing;" : "not racing;";
        for (const auto& entry : menus->popupStack)
            if (const auto* m = entry.Get()) s += " " + m->GetSceneObject().Name();
        return s;
    }

private:
    void CloseVideos() {
        ads.clear();
        game.Scene().FindAll(ads);
        for (ORV::UvelToolkit::Ads::UIFakeVideoAd* ad : ads)
            if (ad->GetSceneObject().IsActiveInScene() && ad->finishButton.Get() && ad->finishButton->IsActiveInScene())
                if (auto* b = ad->finishButton->FindInDescendants<engine::ui::Button>(false)) Tap(*b);
    }
    std::int64_t Frame() {
        before.Read(game.Scene());
        window.Reset();
        window.Start();
        game.Scene().Frame(app::HEADLESS_FRAME_SECONDS);
        window.Stop();
        after.Read(game.Scene());
        return after == before ? window.Total() : 0;
    }

    tr::HeadlessGame game;
    tr::AllocationWindow window;
    app::Autopilot* racer = nullptr;
    UIRootController* root = nullptr;
    ORV::UvelToolkit::UI::UIMenusController* menus = nullptr;
    tr::CableSnapshot before, after;
    std::vector<ORV::UvelToolkit::Ads::UIFakeVideoAd*> ads;
};

bool Active(const engine::SceneObject* o) { return o && o->IsActiveInScene(); }

// Main menu, settings, the HUD of a race and the quit question asked twice and cancelled; the
// race is left running.
void MenusAndRace(ScreenDriver& d) {
    UIRootController& root = d.Root();
    UIMainMenu* menu = root.mainMenu.Get();
    ASSERT_NE(menu, nullptr);
    ASSERT_TRUE(d.RunUntil([&] { return d.Shown(menu); }));
    EXPECT_EQ(d.Count(COUNTED_FRAMES), 0) << "main menu";

    UISettings* settings = menu->settings.Get();
    ASSERT_TRUE(settings && menu->settingsButton.Get() && settings->closeButton.Get());
    d.Tap(*menu->settingsButton);
    ASSERT_TRUE(d.RunUntil([&] { return d.Shown(settings); }));
    EXPECT_EQ(d.Count(COUNTED_FRAMES), 0) << "settings";
    d.Tap(*settings->closeButton);
    ASSERT_TRUE(d.RunUntil([&] { return !d.Shown(settings) && d.Shown(menu); }));
    EXPECT_EQ(d.Count(COUNTED_FRAMES), 0) << "main menu after the settings";

    ASSERT_NE(menu->playButton.Get(), nullptr);
    d.Tap(*menu->playButton);
    ASSERT_TRUE(d.RunUntil([&] { return d.Racing(); }));
    EXPECT_EQ(d.Count(COUNTED_FRAMES), 0) << "HUD in a race";

    // The first round shows the question for the first time; the second must cost nothing.
    UICoreGame* inGame = root.coreGame.Get();
    ASSERT_TRUE(inGame && inGame->quitButton.Get() && inGame->quitConfirmPopup.Get());
    UIConfirmPopup* popup = inGame->quitConfirmPopup.Get();
    ASSERT_NE(popup->cancelButton.Get(), nullptr);
    d.HoldRacer(true);
    for (int round = 0; round < 2; ++round) {
        // Counted from the tap's own frames (the click plays) until the click's sound has ended.
        d.Tap(*inGame->quitButton);
        std::int64_t opening = d.CountUntil([&] { return d.Shown(popup); });
        ASSERT_TRUE(d.Shown(popup));
        opening += d.Count(TAP_FRAMES);
        EXPECT_EQ(d.Count(COUNTED_FRAMES), 0) << "quit confirmation, round " << round;
        d.Tap(*popup->cancelButton);
        std::int64_t closing = d.CountUntil([&] { return !d.Shown(popup); });
        ASSERT_FALSE(d.Shown(popup));
        closing += d.Count(TAP_FRAMES);
        if (round > 0) {
            EXPECT_EQ(opening, 0) << "tapping quit mid-race";
            EXPECT_EQ(closing, 0) << "cancelling the quit question mid-race";
        }
    }
    ASSERT_TRUE(d.Racing());
    d.HoldRacer(false);
    EXPECT_EQ(d.Count(COUNTED_FRAMES), 0) << "HUD after the quit question";
}

// Without development mode no rewarded video is ever available: victory comes without the
// multiplier gauge and game over without the revive offer. In development mode the videos are
// the placeholders, so both are offered (and the placeholders watched on the way).
class EveryScreen : public ::testing::TestWithParam<bool> {};

TEST_P(EveryScreen, SettledAndAroundATapMidRaceAllocatesNothing) {
    const bool videos = GetParam();
    RegisterContentTypes();
    ScreenDriver d({.dev = videos});
    ASSERT_TRUE(d.Ready());
    MenusAndRace(d);
    if (::testing::Test::HasFatalFailure()) return;
    UIRootController& root = d.Root();

    // The autopilot wins the first level.
    UIVictory* victory = root.victory.Get();
    ASSERT_NE(victory, nullptr);
    ASSERT_TRUE(d.RunUntil([&] { return d.Shown(victory) && (Active(victory->continueCoins.Get()) || Active(victory->continueNoCoins.Get())); }));
    const UIValueForGaugeMultiply* gauge = victory->currencyMultiplierGaugeButton.Get();
    ASSERT_EQ(gauge && Active(&gauge->GetSceneObject()), videos);
    EXPECT_EQ(d.Count(COUNTED_FRAMES), 0) << (videos ? "victory with the gauge" : "victory without the gauge");
    engine::SceneObject* leave = Active(victory->continueCoins.Get()) ? victory->continueCoins.Get() : victory->continueNoCoins.Get();
    engine::ui::Button* leaveButton = leave->FindInDescendants<engine::ui::Button>(false);
    ASSERT_NE(leaveButton, nullptr);
    d.Tap(*leaveButton);

    // The next race goes to an opponent, a few seconds in (held back, they would wait for the
    // player; the finish is what matters here, not how they reach it).
    UIMainMenu* menu = root.mainMenu.Get();
    ASSERT_TRUE(d.RunUntil([&] { return d.Shown(menu); }));
    d.Tap(*menu->playButton);
    ASSERT_TRUE(d.RunUntil([&] { return d.Racing(); }, 0));
    d.HoldRacer(true);
    d.Count(3 * 60);
    std::vector<Character*> racers;
    d.Scene().FindAll(racers);
    const auto opponent = std::find_if(racers.begin(), racers.end(), [](const Character* c) { return !c->isPlayer(); });
    ASSERT_NE(opponent, racers.end());
    d.Core().Win(**opponent);
    UIGameOver* over = root.gameOver.Get();
    ASSERT_NE(over, nullptr);
    ASSERT_TRUE(d.RunUntil([&] { return d.Shown(over) && (Active(over->respawnCont.Get()) || Active(over->retryCont.Get())); }, 30))
        << d.Where();
    ASSERT_EQ(Active(over->respawnCont.Get()), videos);
    if (videos) {
        EXPECT_EQ(d.Count(COUNTED_FRAMES), 0) << "game over with the revive offer";
        ASSERT_TRUE(d.RunUntil([&] { return Active(over->retryCont.Get()); }));  // the offer runs out
    }
    EXPECT_EQ(d.Count(COUNTED_FRAMES), 0) << "game over without the revive offer";
}

INSTANTIATE_TEST_SUITE_P(ScreenAllocations, EveryScreen, ::testing::Values(false, true),
                         [](const auto& p) { return std::string(p.param ? "WithVideos" : "WithoutVideos"); });

TEST(ScreenAllocations, DrawnScreensAllocateNothingFromNew) {
    RegisterContentTypes();
    ScreenDriver d({.pictures = true});
    ASSERT_TRUE(d.Ready());
    MenusAndRace(d);
}

TEST(ScreenAllocations, TheOpenDebugPanelAllocatesNothing) {
    RegisterContentTypes();
    ScreenDriver d({.dev = true});
    ASSERT_TRUE(d.Ready());
    UIDebugToggle* toggle = d.Scene().Find<UIDebugToggle>(true);
    ASSERT_TRUE(toggle && toggle->debugToggle.Get() && toggle->lockedPanel.Get());
    auto* button = toggle->debugToggle->GetSceneObject().Find<engine::ui::Button>();
    ASSERT_NE(button, nullptr);
    ASSERT_TRUE(d.RunUntil([&] { return d.Shown(d.Root().mainMenu.Get()); }));
    d.Tap(*button);
    ASSERT_TRUE(d.RunUntil([&] { return Active(toggle->lockedPanel.Get()); }));
    EXPECT_EQ(d.Count(COUNTED_FRAMES), 0) << "debug panel";
}

}  // namespace
