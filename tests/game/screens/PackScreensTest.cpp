// The pack's own screens in the pack's main scene, played through the event system as a finger
// plays them: every screen finds the widgets its fields name, the screens follow the game from
// the menu through a race to its end and back, a double tap on collect credits once, the back
// key pressed over and over on every screen breaks nothing, and a steady frame on each screen
// allocates nothing.
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

#include "../../engine/ui/UiTestKit.h"
#include "FakeBridge.h"
#include "Toolkit/UI/UIMenusController.h"
#include "engine/assets/AssetDatabase.h"
#include "engine/core/Layers.h"
#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/nav/NavBuildSettings.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/platform/KeyValueStore.h"
#include "engine/platform/Storage.h"
#include "engine/ui/RectTransform.h"
#include "game/core/AppController.h"
#include "game/core/CoreController.h"
#include "game/core/SavedData.h"
#include "game/core/ScoreController.h"
#include "game/race/Character.h"
#include "game/screens/UIRootController.h"
#include "support/AllocationCounter.h"

namespace screenstest {
namespace {

class PackScreens : public ui_test::UiTest {
protected:
    void SetUp() override {
        UiTest::SetUp();
        std::string pattern = (std::filesystem::temp_directory_path() / "tr-pack-screens-XXXXXX").string();
        ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
        folder = pattern;
        engine::Storage::SetDataFolder(folder.string());
        engine::KeyValueStore::Shared().Reload();
        db = std::make_unique<engine::AssetDatabase>(engine::AssetDatabase::DefaultRoot());
        previousMain = &engine::AssetDatabase::Main();
        engine::AssetDatabase::SetMain(db.get());
        db->LoadLayers();
        engine::NavSettings::LoadProject((db->Root() / "nav.json").string());
        physics = std::make_unique<engine::PhysicsWorld>(*scene);
        UIMenu::UseBridge(&bridge);
        engine::Time::SetTimeScale(1.f);
        {
            engine::LogCapture log;
            const bool loaded = db->LoadScene("scenes/main.json", *scene);
            if (loaded) Frame();
            for (const engine::LogMessage& m : log.Messages())
                if (m.level != engine::LogLevel::INFO) setupProblems += m.text + "\n";
            ASSERT_TRUE(loaded) << setupProblems;
        }
        root = scene->Find<UIRootController>();
        ASSERT_NE(root, nullptr);
        app = root->appController.Get();
        ASSERT_NE(app, nullptr);
        core = app->coreGame.Get();
        ASSERT_NE(core, nullptr);
        menus = root->Find<ORV::UvelToolkit::UI::UIMenusController>();
        ASSERT_NE(menus, nullptr);
    }
    void TearDown() override {
        UIMenu::UseBridge(nullptr);
        engine::Time::SetTimeScale(1.f);
        scene->Clear();
        physics.reset();
        UiTest::TearDown();
        engine::AssetDatabase::SetMain(previousMain == db.get() ? nullptr : previousMain);
        db.reset();
        engine::Layers::ResetToDefaults();
        engine::Storage::SetDataFolder("");
        engine::KeyValueStore::Shared().Reload();
        std::error_code ec;
        std::filesystem::remove_all(folder, ec);
    }

    void Seconds(float s) {
        for (float t = 0.f; t < s; t += 1.f / 60.f) Frame();
    }
    /// A finger's tap on the middle of `widget`, once its screen has played its show animation.
    void TapOn(engine::Component& widget) {
        Seconds(0.6f);
        engine::ui::RectTransform* rt = engine::ui::RectTransform::Of(widget.GetSceneObject());
        ASSERT_NE(rt, nullptr) << widget.Name();
        rt->LayoutChain();
        Tap(rt->WorldRect().Centre());
    }
    /// From the menu into a race that an opponent wins at once: the game-over screen comes up.
    void PlayAndLose() {
        TapOn(*root->mainMenu->playButton.Get());
        ASSERT_TRUE(InRace());
        Character* opponent = AnOpponent();
        ASSERT_NE(opponent, nullptr);
        core->Win(*opponent);
        Frame();
    }
    /// The back key pressed and released `n` times, a frame each.
    void Backs(int n) {
        for (int i = 0; i < n; ++i) {
            input.PressBack();
            Frame();
            input.ReleaseBack();
            Frame();
        }
    }
    /// The menu on top of the stack, or null.
    const ORV::UvelToolkit::UI::UIMenuBase* Top() const {
        return menus->popupStack.empty() ? nullptr : menus->popupStack.back().Get();
    }
    std::int64_t Saved(SavedDataTUType type) const { return app->savedDataController->SavedData().inventory.GetCount(type); }
    bool InRace() const { return core->GameStateMachine.CurrentState() == &core->GS_STARTED; }
    Character* AnOpponent() const {
        std::vector<Character*> racers;
        core->DynamicContainer()->GetSceneObject().FindAllInDescendants<Character>(racers);
        for (Character* c : racers)
            if (c != core->PlayerCharacter()) return c;
        return nullptr;
    }

    std::filesystem::path folder;
    std::unique_ptr<engine::AssetDatabase> db;
    engine::AssetDatabase* previousMain = nullptr;
    std::unique_ptr<engine::PhysicsWorld> physics;
    FakeBridge bridge;
    std::string setupProblems;
    UIRootController* root = nullptr;
    AppController* app = nullptr;
    CoreController* core = nullptr;
    ORV::UvelToolkit::UI::UIMenusController* menus = nullptr;
};

TEST_F(PackScreens, EveryScreenFindsTheWidgetsItsFieldsName) {
    // A screen that misses a widget says so at set-up; the pack's screens say nothing.
    EXPECT_EQ(setupProblems, "");
    EXPECT_EQ(Top(), root->mainMenu.Get());
}

TEST_F(PackScreens, AWonRaceGoesFromPlayThroughVictoryToTheMenuAndCreditsOneDoubleTapOnce) {
    TapOn(*root->mainMenu->playButton.Get());
    ASSERT_TRUE(InRace());
    EXPECT_EQ(Top(), root->coreGame.Get());

    // The quit question freezes the race; "no" carries on.
    TapOn(*root->coreGame->quitButton.Get());
    EXPECT_EQ(engine::Time::TimeScale(), 0.f);
    EXPECT_EQ(Top(), root->coreGame->quitConfirmPopup.Get());
    TapOn(*root->coreGame->quitConfirmPopup->cancelButton.Get());
    EXPECT_EQ(engine::Time::TimeScale(), 1.f);
    EXPECT_TRUE(InRace());

    core->scoreController->IncScore(140, nullptr);
    core->Win(*core->PlayerCharacter());
    Frame();
    EXPECT_EQ(Top(), root->victory.Get());
    EXPECT_EQ(Saved(SavedDataTUType::LEVEL_IDX), 1);
    const std::int64_t won = core->scoreController->Score();  // the win's own points included
    EXPECT_GE(won, 140);
    engine::SceneObject* collect = root->victory->continueCoins.Get();
    ASSERT_NE(collect, nullptr);
    Seconds(0.6f);
    ASSERT_TRUE(collect->IsActiveInScene());
    auto* button = collect->FindInDescendants<engine::ui::Button>();
    ASSERT_NE(button, nullptr);
    // Two taps inside the screen's collect duration.
    TapOn(*button);
    Tap(engine::ui::RectTransform::Of(button->GetSceneObject())->WorldRect().Centre());
    Seconds(1.f);
    EXPECT_EQ(Saved(SavedDataTUType::CURRENCY), won);
    EXPECT_EQ(Top(), root->mainMenu.Get());
    EXPECT_FALSE(InRace());
}

TEST_F(PackScreens, ALostRaceOffersTheReviveOnlyWithAVideoAndRetryLeadsBackToTheMenu) {
    struct Case {
        bool video;
        bool reviveShown;
    };
    for (const Case c : {Case{false, false}, Case{true, true}}) {
        SCOPED_TRACE(c.video);
        bridge.rewardedAvailable = c.video;
        ASSERT_NO_FATAL_FAILURE(PlayAndLose());
        EXPECT_EQ(Top(), root->gameOver.Get());
        Seconds(0.6f);
        EXPECT_EQ(root->gameOver->respawnCont->IsActiveInScene(), c.reviveShown);
        EXPECT_EQ(root->gameOver->retryCont->IsActiveInScene(), !c.reviveShown);
        if (c.reviveShown) TapOn(*root->gameOver->noThanksButton.Get());
        TapOn(*root->gameOver->retryButton.Get());
        Seconds(0.5f);
        EXPECT_EQ(Top(), root->mainMenu.Get());
        EXPECT_EQ(Saved(SavedDataTUType::LEVEL_IDX), 0) << "a lost level is played again";
    }
}

TEST_F(PackScreens, TheBackKeyPressedOverAndOverOnEveryScreenBreaksNothing) {
    // The menu and its settings: the settings close, the menu stays.
    root->mainMenu->OpenSettings();
    Backs(5);
    EXPECT_EQ(Top(), root->mainMenu.Get());
    // A race: the back key asks and answers the quit question in turn; time is running after an
    // even number of presses.
    TapOn(*root->mainMenu->playButton.Get());
    Backs(6);
    Seconds(0.5f);
    EXPECT_EQ(engine::Time::TimeScale(), 1.f);
    EXPECT_TRUE(InRace());
    // Victory and game over: nothing is credited by the back key, and the screen stays.
    core->Win(*core->PlayerCharacter());
    Frame();
    Backs(5);
    EXPECT_EQ(Top(), root->victory.Get());
    EXPECT_EQ(Saved(SavedDataTUType::CURRENCY), 0);
}

TEST_F(PackScreens, TheBackKeyOnGameOverNeitherRevivesNorLeaves) {
    bridge.rewardedAvailable = true;  // the revive is offered, with its countdown
    int revives = 0;
    core->onRevive.Subscribe([&] { ++revives; });
    ASSERT_NO_FATAL_FAILURE(PlayAndLose());
    Backs(8);
    EXPECT_EQ(Top(), root->gameOver.Get());
    EXPECT_EQ(revives, 0);
    EXPECT_FALSE(InRace());
    EXPECT_EQ(Saved(SavedDataTUType::LEVEL_IDX), 0);
    EXPECT_TRUE(bridge.rewarded.empty()) << "no video asked for";
}

TEST_F(PackScreens, TheSettingsRowsCloseUpWhereThePrivacyButtonIsHidden) {
    // Top to bottom, the rows of the settings panel; the privacy button shows only where consent
    // applies. Either way the rows stand the same distance apart and the panel's edges the same
    // distance from them: no empty band where the button would be.
    const char* const ROWS[] = {"Header", "VibrationRow", "SoundRow", "Privacy", "Version", "Close"};
    UISettings* settings = root->mainMenu->settings.Get();
    ASSERT_NE(settings, nullptr);
    engine::SceneObject* panel = settings->GetSceneObject().FindChild("Panel");
    ASSERT_NE(panel, nullptr);
    std::vector<float> gaps, above, below;  // screen pixels
    for (const bool applies : {true, false}) {
        SCOPED_TRACE(applies ? "privacy button shown" : "privacy button hidden");
        bridge.consentQuestions.clear();
        root->mainMenu->OpenSettings();
        ASSERT_FALSE(bridge.consentQuestions.empty());
        bridge.consentQuestions.back()(applies);
        Seconds(0.6f);  // shown and settled
        std::vector<engine::ui::UiRect> rows;
        for (const char* name : ROWS) {
            engine::SceneObject* row = panel->FindChild(name);
            ASSERT_NE(row, nullptr) << name;
            if (!row->IsActiveInScene()) continue;
            engine::ui::RectTransform* rt = engine::ui::RectTransform::Of(*row);
            rt->LayoutChain();
            rows.push_back(rt->WorldRect());
        }
        EXPECT_EQ(rows.size(), applies ? 6u : 5u);
        for (size_t i = 1; i < rows.size(); ++i) gaps.push_back(rows[i - 1].min.y - rows[i].max.y);
        const engine::ui::UiRect box = engine::ui::RectTransform::Of(*panel)->WorldRect();
        above.push_back(box.max.y - rows.front().max.y);
        below.push_back(rows.back().min.y - box.min.y);
        settings->Hide();
        Seconds(0.6f);
    }
    for (size_t i = 0; i < gaps.size(); ++i) EXPECT_NEAR(gaps[i], gaps[0], 0.5f) << "gap " << i;
    EXPECT_NEAR(above[1], above[0], 0.5f);
    EXPECT_NEAR(below[1], below[0], 0.5f);
}

TEST_F(PackScreens, ASteadyFrameOnEveryScreenAllocatesNothing) {
    struct Case {
        const char* screen;
        std::function<void()> bringUp;
    };
    const Case cases[] = {
        {"main menu", [] {}},
        {"settings", [&] { root->mainMenu->OpenSettings(); }},
        {"victory", [&] {
             root->mainMenu->settings->Hide();
             engine::Time::SetTimeScale(0.f);  // the race below stands still
             root->OnGameWon();
         }},
        {"game over", [&] { root->OnGameOver(); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.screen);
        c.bringUp();
        Seconds(2.f);  // animations played, counters landed, pools filled
        tr::AllocationCounter count;
        Seconds(0.5f);
        EXPECT_EQ(count.Count(), 0);
    }
}

}  // namespace
}  // namespace screenstest
