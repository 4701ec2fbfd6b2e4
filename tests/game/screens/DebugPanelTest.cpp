// The pack's debug panel (ui/debug_panel.json) on the application controller's stage, with the
// A/B services and the publisher bridge: the series of quick taps on the hidden toggle, measured
// in real time; the password; the development mode that starts unlocked; what each of the
// panel's buttons does to the saved record, the level and the cohort; and the password kept out
// of the log file and of the SDK stand-in's analytics file.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "../../engine/platform/TempDataFolder.h"
#include "../core/AppStage.h"
#include "Toolkit/PauseController.h"
#include "Toolkit/UI/UIHoldButton.h"
#include "engine/assets/AssetDatabase.h"
#include "engine/core/Instantiate.h"
#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/platform/Input.h"
#include "engine/platform/KeyValueStore.h"
#include "engine/platform/Sdk.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/Image.h"
#include "engine/ui/InputField.h"
#include "engine/ui/TextLabel.h"
#include "game/screens/UIDebug.h"
#include "game/screens/UIDebugToggle.h"

namespace screenstest {
namespace {

using coretest::AppStage;
using engine::SceneObject;

// SetUp gives this size to both the canvas and the input source, so a touch point worked out from
// it lands where the layout puts the widget.
constexpr float SCREEN_W = 540.f;
constexpr float SCREEN_H = 960.f;

// SetUp builds the world but not the panel: each test calls MakePanel itself, because some of them
// must first change the cohort and feature definitions or the development flag, which have to be
// in place when the panel is created. A test that walks through a table calls NewWorld and then
// MakePanel for each case, so no lock, count or saved record leaks from one case into the next.
class DebugPanel : public tr::test::TempDataFolder {
protected:
    void SetUp() override {
        TempDataFolder::SetUp();
        // The store is shared by the whole process, so it is reloaded once the base class has
        // prepared the data folder, and again in TearDown before the base class finishes with it.
        // Otherwise keys that one test set, such as the vibration setting, could be read by the
        // next.
        engine::KeyValueStore::Shared().Reload();
        // RunningInEditor hands out a reference to a process-wide flag. The development mode test
        // sets it, so it is put back both here and in TearDown.
        ORV::UvelToolkit::PauseController::RunningInEditor() = false;
        engine::ui::Canvas::SetScreenSize({SCREEN_W, SCREEN_H});
        input.SetScreenSize({SCREEN_W, SCREEN_H});
        NewWorld();
    }
    /// A fresh stage (for each case of a table): the application, its services, touches, and the
    /// game's own screens, which the panel can hide.
    void NewWorld() {
        inputSystem.reset();  // it leaves its scene as it goes
        // On a repeated call the new stage is built before the assignment deletes the old one, so
        // the two exist together for a moment. The input system is bound to the old scene and
        // therefore has to be gone before this line.
        world = std::make_unique<AppStage>();
        inputSystem = std::make_unique<engine::InputSystem>(Scene(), input);
        Scene().CreateObject("EventSystem")->AddComponent<engine::ui::EventSystem>();
        SceneObject* screens = Scene().CreateObject("Screens");
        screens->AddComponent<engine::ui::RectTransform>();
        screens->AddComponent<engine::ui::Canvas>();
        // MakePanel hands this group to the panel as the thing to hide, and the test of the
        // show-UI switch reads its alpha. It belongs to the current scene, so every NewWorld
        // replaces it.
        gameUi = screens->AddComponent<engine::ui::CanvasGroup>();
    }
    // This takes things down in the reverse of their making: the input system refers to the scene
    // inside the world, so it goes first, and the data folder goes last, after the stage that
    // saves into it.
    void TearDown() override {
        inputSystem.reset();
        world.reset();
        ORV::UvelToolkit::PauseController::RunningInEditor() = false;
        engine::ui::Canvas::ClearScreenSize();
        engine::KeyValueStore::Shared().Reload();
        TempDataFolder::TearDown();
    }

    // Looked up through `world` on each call, so it follows NewWorld. A reference kept from before
    // NewWorld would point into a deleted stage.
    engine::Scene& Scene() { return world->stage->content.scene; }
    /// The panel as the pack makes it, `edit` applied to its toggle before its creation.
    void MakePanel(const std::function<void(UIDebugToggle&)>& edit = {}) {
        // Problems found while loading are reported as failures even if a template came out, so a
        // broken pack file shows up here and not as a puzzling failure further on.
        auto loaded = db.TryLoadTemplate("ui/debug_panel.json");
        for (const auto& p : loaded.problems) ADD_FAILURE() << p.ToString();
        ASSERT_TRUE(loaded.value);
        SceneObject* holder = Scene().CreateObject("Holder");
        // The copy is made under an inactive parent, so its components do not start yet. That
        // leaves time for `edit` to change the password, the lock or the hold button and for
        // `debug->ui` to be filled in. Activating the holder then starts the panel with those
        // values; changes made after that could come too late for what is read at the start.
        holder->SetActive(false);
        panel = engine::Instantiate(*loaded.value, &holder->GetTransform());
        toggle = panel->Find<UIDebugToggle>();
        debug = panel->Find<UIDebug>();
        ASSERT_TRUE(toggle && debug);
        if (edit) edit(*toggle);
        debug->ui = gameUi;
        holder->SetActive(true);
        // The first frame, as the game starts: the warm-up behind the menu, the panel's line.
        Frames(1, 0.02f);
    }
    void Frames(int n, float dt) {
        for (int i = 0; i < n; ++i) Scene().Frame(dt);
    }
    /// Lets `seconds` of real time go by in frames of at most 1/8 s (exact in binary).
    void Wait(double seconds) {
        // A gap of 0.3 s becomes frames of 0.125, 0.125 and 0.05 s. A gap of 0.25 s becomes two
        // exact frames, which lets a test hit the edge of the tap window without rounding. The
        // 1e-9 limit ends the loop when only a rounding remainder of the float step is left.
        while (seconds > 1e-9) {
            const float dt = static_cast<float>(std::min(seconds, 0.125));
            Scene().Frame(dt);
            seconds -= dt;
        }
    }
    // Paths start below the panel's root object. The result is null when there is no such part.
    SceneObject* Part(std::string_view path) const {
        engine::Transform* t = panel->GetTransform().Find(path);
        return t ? &t->GetSceneObject() : nullptr;
    }
    // Asks for the state in the whole scene and not the object's own flag, so a part whose parent
    // is closed counts as hidden. A path that does not exist also reads as not shown.
    bool Shows(std::string_view path) const {
        SceneObject* o = Part(path);
        return o && o->IsActiveInScene();
    }
    // Of this part and the one below, the tests expect exactly one while the panel is open: the
    // entry while it is locked, the content once it is unlocked. While it is closed neither shows.
    bool PasswordEntryShows() const { return Shows("Panel/Card/Password"); }
    bool LockedPartShows() const { return Shows("Panel/Card/Content"); }
    float ToggleAlpha() const { return toggle->debugToggle->alpha; }
    /// A touch down and up on the toggle (top left corner), two frames of 1/60 s.
    void TapToggle() {
        // Screen y grows upwards, so 41 below the top edge is 960 - 41 = 919.
        const engine::Vector2 at{41.f, SCREEN_H - 41.f};
        input.Press(at);
        // The press and the release each get a frame of their own, so the input system sees them
        // as two events. A whole tap takes about 0.033 s, which keeps a run of them well inside
        // the 0.25 s window.
        Frames(1, 1.f / 60.f);
        input.Release(at);
        Frames(1, 1.f / 60.f);
    }
    /// Typed into the emptied password field, then the keyboard's submit key.
    void Type(const std::string& text) {
        engine::ui::InputField* field = toggle->passInput.Get();
        ASSERT_TRUE(field);
        // A wrong try may have left its text behind, and OnTextInput adds to what is there, so the
        // field is emptied first. An empty `text` is still submitted, which the password table
        // relies on.
        field->SetText("");
        field->OnSelect();
        field->OnTextInput(text);
        field->OnKey(engine::ui::UiKey::SUBMIT);
    }
    // Calls the toggle directly with no frame in between, so no time passes and the four taps form
    // one series. The panel must be closed and locked: once it is unlocked every tap opens or
    // closes it, and four would leave it closed again.
    void OpenWithTaps() {
        for (int i = 0; i < 4; ++i) toggle->ToggleClicked();
    }
    // The default is the password set in the pack's own panel. A wrong one leaves the panel open
    // and locked, so a test can go on with Type alone and need not tap again.
    void Unlock(const std::string& password = "kiwi") {
        OpenWithTaps();
        Type(password);
    }
    /// The names written on the list's entries, top to bottom.
    std::vector<std::string> ListNames() const {
        std::vector<std::string> names;
        engine::Transform* list = debug->searchResultList.Get();
        // Entries without a label are left out, and a missing list gives an empty result, so a
        // comparison with the expected names fails instead of crashing.
        for (size_t i = 0; list && i < list->ChildCount(); ++i)
            if (auto* label = list->Child(i).GetSceneObject().FindInDescendants<engine::ui::TextLabel>(true))
                names.push_back(label->Text());
        return names;
    }
    void PressEntry(const std::string& name) {
        engine::Transform* list = debug->searchResultList.Get();
        for (size_t i = 0; list && i < list->ChildCount(); ++i) {
            SceneObject& entry = list->Child(i).GetSceneObject();
            auto* label = entry.FindInDescendants<engine::ui::TextLabel>(true);
            // Presses the first entry with exactly this text and leaves at once, because the press
            // may rebuild or close the list that the loop is walking through.
            if (label && label->Text() == name) return entry.Find<engine::ui::Button>()->Press();
        }
        // A missing entry is reported but does not stop the test, so the expectations after it can
        // fail as a consequence. Look at this message first.
        ADD_FAILURE() << "no list entry " << name;
    }
    std::int64_t Coins() { return world->saved->SavedData().inventory.GetCount(SavedDataTUType::CURRENCY); }
    std::int64_t Level() { return world->app->GetPlayerLevel(); }
    std::string Info() const { return debug->infos->text(); }

    // One database serves every world of a test, as NewWorld leaves it alone. It is declared first
    // and so destroyed last.
    engine::AssetDatabase db{engine::AssetDatabase::DefaultRoot()};  // its templates outlive the copies
    std::unique_ptr<AppStage> world;
    // Kept across NewWorld, which builds a new input system on it each time. It has to stay
    // declared before that system, so that it outlives it.
    engine::InjectedInputSource input;
    std::unique_ptr<engine::InputSystem> inputSystem;
    engine::ui::CanvasGroup* gameUi = nullptr;
    // These three pointers own nothing. MakePanel sets them to parts of the current scene, so
    // after NewWorld they must not be used until MakePanel has run again.
    SceneObject* panel = nullptr;
    UIDebugToggle* toggle = nullptr;
    UIDebug* debug = nullptr;
};

// ---- the toggle's series of taps ---------------------------------------------------------------

struct TapSeries {
    const char* name;
    // One entry fewer than there are taps: three gaps describe four taps.
    std::vector<double> gaps;  // seconds of real time before each tap after the first
    float timeScale;
    // Counted from 1, so 4 means that the fourth tap opened the panel.
    int opensAtTap;  // 0: stays closed
};

// In the series 0.2, 0.3, 0.2, 0.2, 0.2 the 0.3 s pause is longer than the 0.25 s window, so the
// third tap counts as one again and the sixth is the fourth of the new series. The scaled cases
// tell real time from game time: at scale 4 a gap of 0.2 s is 0.8 s of game time yet must count,
// and at scale 0.1 a gap of 0.375 s is only 0.0375 s of game time yet must break the series.
TEST_F(DebugPanel, QuickTapsOpenTheLockedPanelOnItsPasswordEntryCountingRealTime) {
    const TapSeries cases[] = {
        {"three taps are not enough", {0.2, 0.2}, 1.f, 0},
        {"the fourth within the window opens", {0.2, 0.2, 0.2}, 1.f, 4},
        {"a gap of exactly the window still counts", {0.25, 0.25, 0.25}, 1.f, 4},
        {"a longer pause restarts the count at one", {0.2, 0.3, 0.2, 0.2}, 1.f, 0},
        {"and the new series opens on its own fourth", {0.2, 0.3, 0.2, 0.2, 0.2}, 1.f, 6},
        {"a slow game does not stretch the window", {0.2, 0.2, 0.2}, 0.1f, 4},
        {"a fast game does not shrink it", {0.2, 0.2, 0.2}, 4.f, 4},
        {"game time standing still does not either", {0.2, 0.2, 0.2}, 0.f, 4},
        {"one slow gap in real time, however slow the game", {0.2, 0.375, 0.2}, 0.1f, 0},
    };
    for (const TapSeries& c : cases) {
        SCOPED_TRACE(c.name);
        NewWorld();
        MakePanel();
        // Set after MakePanel, so the panel's first frame runs at normal speed, and put back to 1
        // before the checks because the scale is global and would carry over into the next case.
        engine::Time::SetTimeScale(c.timeScale);
        int openedAt = 0;
        for (size_t tap = 0; tap <= c.gaps.size(); ++tap) {
            if (tap > 0) Wait(c.gaps[tap - 1]);
            toggle->ToggleClicked();
            // Only the first opening is noted. A further tap would close the panel again, so the
            // state after the loop alone would not tell which tap opened it.
            if (toggle->isVisible && openedAt == 0) openedAt = static_cast<int>(tap) + 1;
        }
        engine::Time::SetTimeScale(1.f);
        EXPECT_EQ(openedAt, c.opensAtTap);
        if (c.opensAtTap > 0) {
            EXPECT_TRUE(PasswordEntryShows());
            EXPECT_FALSE(LockedPartShows());
        } else {
            EXPECT_FALSE(Shows("Panel"));
            EXPECT_EQ(ToggleAlpha(), 0.f);
        }
    }
}

// The other tests mostly call ToggleClicked; this one sends touches through the input system,
// which proves that the toggle can be hit while its alpha is 0. The fifth tap follows at once and
// closes the panel by itself: closing needs no series.
TEST_F(DebugPanel, TheInvisibleToggleTakesRealTouchesAndATapClosesTheOpenPanel) {
    MakePanel();
    EXPECT_EQ(ToggleAlpha(), 0.f);
    EXPECT_FALSE(Shows("Panel"));
    for (int i = 0; i < 4; ++i) TapToggle();
    EXPECT_TRUE(toggle->isVisible);
    EXPECT_TRUE(PasswordEntryShows());
    EXPECT_EQ(ToggleAlpha(), 1.f);
    TapToggle();
    EXPECT_FALSE(toggle->isVisible);
    EXPECT_FALSE(Shows("Panel"));
    EXPECT_EQ(ToggleAlpha(), 0.f);  // still locked: hidden again
}

TEST_F(DebugPanel, HoldingTheHoldButtonOpensThePanelButKeepsTheLock) {
    // The pack's panel has none; a scene may add one (here in the bottom right corner).
    MakePanel([&](UIDebugToggle& t) {
        // The anchors and the pivot share the corner (1, 0), so the square extends left and up
        // from it, and a touch 50 in from both edges falls on it.
        auto* rect = Scene().CreateObject("Hold", &t.GetTransform())->AddComponent<engine::ui::RectTransform>();
        rect->anchorMin = rect->anchorMax = rect->pivot = {1.f, 0.f};
        rect->sizeDelta = {200.f, 200.f};
        rect->GetSceneObject().AddComponent<engine::ui::Image>();
        auto* hold = rect->GetSceneObject().AddComponent<ORV::UvelToolkit::UI::UIHoldButton>();
        hold->holdDuration = 2.f;
        // Assigned inside the edit, before the toggle starts, so that it finds the button when it
        // sets itself up.
        t.holdUnlockButton = hold;
    });
    const engine::Vector2 at{SCREEN_W - 50.f, 50.f};
    input.Press(at);
    // With a hold of 2 s, 60 frames make 1 s and must not be enough. The 90 frames after them
    // bring the total to 2.5 s, leaving half a second of margin so that rounding of the frame
    // times cannot decide the result. The finger stays down throughout.
    Frames(60, 1.f / 60.f);
    EXPECT_FALSE(toggle->isVisible) << "after one second";
    Frames(90, 1.f / 60.f);
    input.Release(at);
    Frames(1, 1.f / 60.f);
    EXPECT_TRUE(toggle->isVisible);
    EXPECT_TRUE(PasswordEntryShows());
    EXPECT_FALSE(LockedPartShows());
    EXPECT_TRUE(toggle->passwordLocked);
}

// ---- the password ------------------------------------------------------------------------------

struct PasswordCase {
    const char* typed;
    bool unlocks;
};

// The wrong entries each break the match in one way: letter case, a space at either end, a missing
// letter, the word twice, nothing at all. A fresh world for each case matters because the first
// one unlocks the panel and would make the others meaningless.
TEST_F(DebugPanel, OnlyTheExactPasswordUnlocksAndAWrongOneChangesNothing) {
    const PasswordCase cases[] = {
        {"kiwi", true}, {"Kiwi", false}, {"KIWI", false}, {"kiwi ", false}, {" kiwi", false},
        {"kiw", false}, {"kiwikiwi", false}, {"", false},
    };
    for (const PasswordCase& c : cases) {
        SCOPED_TRACE(std::string("typed \"") + c.typed + "\"");
        NewWorld();
        MakePanel();
        Unlock(c.typed);
        EXPECT_EQ(toggle->passwordLocked, !c.unlocks);
        EXPECT_TRUE(toggle->isVisible);  // a wrong password does not close the panel either
        EXPECT_EQ(PasswordEntryShows(), !c.unlocks);
        EXPECT_EQ(LockedPartShows(), c.unlocks);
    }
}

TEST_F(DebugPanel, TheSubmitButtonChecksTheFieldToo) {
    MakePanel();
    OpenWithTaps();
    // SetText only fills the field and submits nothing, so the unlocking can come from the button
    // alone.
    toggle->passInput->SetText("kiwi");
    toggle->passSumbitButton->Press();
    EXPECT_FALSE(toggle->passwordLocked);
    EXPECT_TRUE(LockedPartShows());
    EXPECT_EQ(toggle->passInput->Text(), "");  // what was typed does not stay on the screen
}

// The pack's usual password has to fail here, which shows that the value set in the scene replaces
// it and is not accepted beside it. The second try needs no new taps, since a wrong one leaves the
// panel open.
TEST_F(DebugPanel, ThePasswordIsTheScenesSetting) {
    MakePanel([](UIDebugToggle& t) { t.password = "mango"; });
    Unlock("kiwi");
    EXPECT_TRUE(toggle->passwordLocked);
    Type("mango");
    EXPECT_FALSE(toggle->passwordLocked);
    EXPECT_TRUE(LockedPartShows());
}

struct AfterUnlockCase {
    bool forceUnlockHideToggle;
    // Alpha expected of the toggle while the unlocked panel is closed.
    float closedAlpha;
};

// Unlock leaves the panel open, so the first click closes it and the second opens it. Opening with
// one click shows that the series of four is asked for only while the lock is on. Forcing the
// toggle hidden changes its alpha but not this.
TEST_F(DebugPanel, OnceUnlockedTheClosedToggleStaysVisibleUnlessForcedHiddenAndOneTapReopens) {
    for (const AfterUnlockCase& c : {AfterUnlockCase{false, 1.f}, AfterUnlockCase{true, 0.f}}) {
        SCOPED_TRACE(c.forceUnlockHideToggle ? "forced hidden" : "as set");
        NewWorld();
        MakePanel([&](UIDebugToggle& t) { t.forceUnlockHideToggle = c.forceUnlockHideToggle; });
        Unlock();
        toggle->ToggleClicked();
        EXPECT_FALSE(toggle->isVisible);
        EXPECT_EQ(ToggleAlpha(), c.closedAlpha);
        toggle->ToggleClicked();
        EXPECT_TRUE(toggle->isVisible);
        EXPECT_TRUE(LockedPartShows());
        EXPECT_FALSE(PasswordEntryShows());
    }
}

// ---- development mode --------------------------------------------------------------------------

struct DevCase {
    bool dev;
    bool lockInEditor;
    bool locked;
};

// The four cases cover every combination: the panel starts locked unless development mode is on
// and `lockInEditor` is off. The toggle's visibility follows the lock, with alpha 0 when locked
// and 1 when not.
TEST_F(DebugPanel, DevelopmentModeStartsUnlockedUnlessTheSceneLocksItThereToo) {
    for (const DevCase& c : {DevCase{false, false, true}, DevCase{true, false, false}, DevCase{true, true, true},
                             DevCase{false, true, true}}) {
        SCOPED_TRACE(std::string(c.dev ? "--dev" : "no --dev") + (c.lockInEditor ? ", locked there too" : ""));
        NewWorld();
        // Has to be set before MakePanel, because the toggle settles its starting lock as it is
        // created.
        ORV::UvelToolkit::PauseController::RunningInEditor() = c.dev;
        MakePanel([&](UIDebugToggle& t) { t.lockInEditor = c.lockInEditor; });
        EXPECT_EQ(toggle->passwordLocked, c.locked);
        EXPECT_FALSE(toggle->isVisible);
        EXPECT_EQ(ToggleAlpha(), c.locked ? 0.f : 1.f);
        // For an unlocked panel this opens it. For a locked one it is only the first tap of a
        // series, so the panel stays closed.
        toggle->ToggleClicked();  // one tap
        EXPECT_EQ(toggle->isVisible, !c.locked);
        EXPECT_EQ(LockedPartShows(), !c.locked);
    }
}

// ---- the buttons -------------------------------------------------------------------------------

TEST_F(DebugPanel, MoneyAndLevelButtonsChangeTheSavedRecord) {
    MakePanel();
    Unlock();
    int exits = 0;
    world->app->onGameExited.Subscribe([&] { ++exits; });
    world->saved->SavedData().inventory.SetCount(SavedDataTUType::CURRENCY, 40);

    debug->richButton->Press();
    EXPECT_EQ(Coins(), 100040);
    debug->poorButton->Press();
    EXPECT_EQ(Coins(), 0);
    EXPECT_EQ(exits, 0);

    const std::int64_t level = Level();
    debug->levelUpButton->Press();
    EXPECT_EQ(Level(), level + 1);
    EXPECT_EQ(exits, 1);
    EXPECT_EQ(world->Core().CurrentLevelIdx(), level + 1);  // warmed up behind the menu
}

// Quit ends the running game and leaves the next one warmed up behind the menu. Restart is pressed
// from there, with no game running, and still reports an exit before it starts, hence the second
// count.
TEST_F(DebugPanel, RestartPlaysTheLevelAgainAndQuitGoesBackToTheMenu) {
    MakePanel();
    Unlock();
    int exits = 0;
    world->app->onGameExited.Subscribe([&] { ++exits; });

    world->app->Go();
    debug->quitButton->Press();
    EXPECT_EQ(exits, 1);
    EXPECT_TRUE(world->stage->InState(world->Core().GS_WARMUP));

    debug->restartButton->Press();
    EXPECT_EQ(exits, 2);
    EXPECT_TRUE(world->stage->InState(world->Core().GS_STARTED));
}

TEST_F(DebugPanel, ResetDataForgetsTheRecordTheSettingsAndTheCohortAndRewritesTheLine) {
    world->cohortsDef.cohortPercentageChance = 0.f;  // a fresh draw gives no cohort
    MakePanel();
    Unlock();
    world->bridge->SetPlayerCohort(std::string("b"));
    // The cohort was set on the bridge directly, not through the panel, so the line has to be
    // refreshed by hand. The check after it makes sure that the cohort was really shown; without
    // that, its absence after the reset would prove nothing.
    debug->UpdateInfo();
    ASSERT_NE(Info().find("A/B Cohort : b"), std::string::npos) << Info();
    world->saved->SavedData().inventory.SetCount(SavedDataTUType::CURRENCY, 500);
    world->saved->SavedData().inventory.SetCount(SavedDataTUType::LEVEL_IDX, 7);
    engine::KeyValueStore::Shared().SetString("vibration", "0");

    debug->resetDataButton->Press();
    EXPECT_EQ(Coins(), 0);
    EXPECT_EQ(Level(), 0);
    EXPECT_FALSE(engine::KeyValueStore::Shared().HasKey("vibration"));
    EXPECT_EQ(world->bridge->GetPlayerCohort(), "");  // drawn again, with no chance of a test cohort
    EXPECT_EQ(Info().find("A/B Cohort : b"), std::string::npos) << Info();
}

TEST_F(DebugPanel, TheShowUiSwitchHidesAndShowsTheGamesScreens) {
    MakePanel();
    Unlock();
    engine::ui::Toggle* showUi = debug->uiToggle.Get();
    ASSERT_TRUE(showUi);
    for (bool on : {false, true, false}) {
        showUi->SetIsOn(on);
        EXPECT_EQ(gameUi->alpha, on ? 1.f : 0.f);
    }
}

TEST_F(DebugPanel, TheInfoLineNamesTheVersionAndTheCohort) {
    MakePanel();
    // Searching backwards from position 0 can match only at the very start, so this is a test for
    // a prefix.
    EXPECT_EQ(Info().rfind("Version : ", 0), 0u) << Info();
    EXPECT_NE(Info().find("\n A/B Cohort : "), std::string::npos) << Info();
}

TEST_F(DebugPanel, AChosenSectionIsTheNextLevelAndDefaultLevelsGoesBackToDrawing) {
    MakePanel();
    Unlock();
    debug->levelsButton->Press();
    EXPECT_TRUE(Shows("SearchResults"));
    EXPECT_EQ(ListNames(), (std::vector<std::string>{UIDebug::DEFAULT_LEVELS, "SectionA", "SectionB", "SectionC"}));

    auto playing = [&] {
        std::vector<std::string> names;
        for (const auto& t : world->Core().CurrentLevelPrefabs()) names.push_back(t->Name());
        return names;
    };
    // Each section is picked at least once and no pick repeats the one before, so every press has
    // to change the level. Four right results in a row are also unlikely to come from a random
    // draw.
    for (const char* section : {"SectionC", "SectionA", "SectionB", "SectionC"}) {
        SCOPED_TRACE(section);
        PressEntry(section);
        EXPECT_EQ(playing(), std::vector<std::string>{section});
        EXPECT_TRUE(world->stage->InState(world->Core().GS_WARMUP));
        EXPECT_TRUE(world->Core().debugForcedLevel.empty());  // for one level only
    }
    // The list is made again on each opening, not added to.
    debug->levelsButton->Press();
    EXPECT_EQ(ListNames().size(), 4u);
    // Choosing a section leaves no forced level behind, so one is put in by hand. Otherwise the
    // check that the default entry clears it would pass even if the entry did nothing.
    world->Core().debugForcedLevel = {world->Core().CurrentLevelPrefabs()[0]};
    PressEntry(UIDebug::DEFAULT_LEVELS);
    EXPECT_TRUE(world->Core().debugForcedLevel.empty());
    // Only the number is checked, since the drawn level may be any of the sections.
    EXPECT_EQ(playing().size(), 1u);

    debug->closeListButton->Press();
    EXPECT_FALSE(Shows("SearchResults"));
}

// The publisher's part comes first, with Control added to b and c. Below the separator stand the
// names that only the features use: c and Control are not repeated there, and d appears once
// although both features name it.
TEST_F(DebugPanel, TheCohortListOffersThePublishersCohortsThenTheOnesOnlyTheFeaturesName) {
    world->cohortsDef.cohortPercentageChance = 0.f;  // with no cohort set, a draw gives none
    world->cohortsDef.cohorts = {"b", "c"};
    world->featuresDef.features = {{"One", false, {{"c", true}, {"d", true}, {"Control", true}}},
                                   {"Two", false, {{"b", true}, {"e", true}, {"d", false}}}};
    MakePanel();
    Unlock();
    debug->cohortsButton->Press();
    EXPECT_TRUE(Shows("SearchResults"));
    EXPECT_EQ(ListNames(), (std::vector<std::string>{UIDebug::NO_COHORT, "Control", "b", "c", "========================", "[OFF]d",
                                                      "[OFF]e"}));

    // The text on the entry and the cohort that the bridge must report after the press. They
    // differ where the entry has a prefix, which must not become part of the cohort, and for the
    // entry without a cohort, which gives an empty string.
    struct Pick {
        const char* entry;
        const char* cohort;
    };
    int exits = 0;
    world->app->onGameExited.Subscribe([&] { ++exits; });
    int expectedExits = 0;
    for (const Pick& p : {Pick{"c", "c"}, Pick{"[OFF]e", "e"}, Pick{UIDebug::NO_COHORT, ""}, Pick{"b", "b"}}) {
        SCOPED_TRACE(p.entry);
        PressEntry(p.entry);
        EXPECT_EQ(world->bridge->GetPlayerCohort(), p.cohort);
        // Compares everything from the label to the end of the line, so leftovers of a longer
        // cohort name would fail as well.
        EXPECT_EQ(Info().substr(Info().find("A/B Cohort : ")), std::string("A/B Cohort : ") + p.cohort);
        EXPECT_EQ(exits, ++expectedExits);  // back to the menu, the A/B answers forgotten
    }
    // The separator is an entry with a button like the others, but pressing it must change neither
    // the cohort nor the game.
    PressEntry("========================");
    EXPECT_EQ(world->bridge->GetPlayerCohort(), "b");
    EXPECT_EQ(exits, expectedExits);
}

// ---- the password stays out of the files -------------------------------------------------------

TEST_F(DebugPanel, ThePasswordNeverReachesTheLogFileNorTheAnalyticsFile) {
    // Every text typed below contains the first word of this one, and the files are searched for
    // that word alone, so a wrong try or a part of the password would be found too.
    const std::string secret = "Quokka-Tangerine-31";
    const std::string logPath = engine::Storage::FullPath("log.txt");
    engine::Log::SetLevel(engine::LogLevel::INFO);  // every message the program would write
    ASSERT_TRUE(engine::Log::AddFile(logPath));
    engine::Log::Info("debug panel test: start");
    MakePanel([&](UIDebugToggle& t) { t.password = secret; });
    // Everything a tester does with it: wrong tries, the right one, then what the panel offers.
    OpenWithTaps();
    // One try is too short and one is too long by a character. Both are typed into the same open
    // panel before the right one, so that failed and successful checks alike get the chance to
    // write something.
    for (const std::string& typed : {std::string("Quokka"), secret + "!", secret}) Type(typed);
    ASSERT_FALSE(toggle->passwordLocked);
    debug->richButton->Press();
    debug->cohortsButton->Press();
    PressEntry("b");
    debug->resetDataButton->Press();
    Frames(5, 0.02f);
    engine::Log::Info("debug panel test: end");
    // The messages have to be on disk before the file is read. Closing the file and turning the
    // log off also keeps this global logger from writing on during later tests.
    engine::Log::Flush();
    engine::Log::CloseFiles();
    engine::Log::SetLevel("off");

    const std::string log = engine::Storage::ReadAllText("log.txt").text;
    const std::string analytics = engine::Storage::ReadAllText(engine::sdk::LOG_FILE).text;
    // The files did record this session, so their silence about the password means something.
    ASSERT_NE(log.find("debug panel test: end"), std::string::npos) << log;
    ASSERT_FALSE(analytics.empty());
    EXPECT_EQ(log.find("Quokka"), std::string::npos) << log;
    EXPECT_EQ(analytics.find("Quokka"), std::string::npos) << analytics;
}

// ---- the gallery's picture hook ----------------------------------------------------------------

TEST_F(DebugPanel, ThePictureHookOpensTheLockedPanelOnItsButtons) {
    MakePanel();
    ASSERT_TRUE(OpenDebugPanelForPicture(*panel));
    EXPECT_TRUE(LockedPartShows());
    EXPECT_FALSE(PasswordEntryShows());
    EXPECT_EQ(toggle->passInput->Text(), "");
    SceneObject empty("Empty");
    EXPECT_FALSE(OpenDebugPanelForPicture(empty));
}

}  // namespace
}  // namespace screenstest
