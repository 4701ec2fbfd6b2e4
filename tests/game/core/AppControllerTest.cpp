// The application controller on a core stage with a saved record in a fresh data folder and the
// A/B and publisher services: the start-up warm-up, recording a won level, the best score and won
// coins (one save each), the restart request, the data reset, the cohort change and the debug
// operations.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "../../engine/platform/TempDataFolder.h"
#include "AppStage.h"
#include "ORV/PelkonAdapter.h"
#include "engine/platform/KeyValueStore.h"

namespace coretest {
namespace {

// Each test reads two records of what the controller did: saves counts the stored updates, and
// events lists the fired notifications in order. Both are subscribed before the first frame, so
// the start-up's own save and warm-up can be seen too.
class AppFlow : public tr::test::TempDataFolder {
protected:
    void SetUp() override {
        TempDataFolder::SetUp();
        engine::KeyValueStore::Shared().Reload();
        world = std::make_unique<AppStage>();
        stage = world->stage.get();
        saved = world->saved;
        app = world->app;
        saved->onStoredPlayerDataUpdated.Subscribe([this] { ++saves; });
        // The pairs hold pointers to the controller's own lists, and each lambda owns a copy of
        // its name because it outlives the loop.
        for (auto [list, name] : {std::pair{&app->onGameExited, "exited"}, std::pair{&app->onCurrenciesChanged, "currencies"},
                                  std::pair{&app->onLevelChanged, "level"}, std::pair{&app->onLevelCleared, "cleared"},
                                  std::pair{&app->onBestScoreChanged, "best"}, std::pair{&app->onCohortChanged, "cohort"}})
            list->Subscribe([this, n = std::string(name)] { events.push_back(n); });
    }
    void TearDown() override {
        world.reset();
        engine::KeyValueStore::Shared().Reload();
        TempDataFolder::TearDown();
    }
    /// Start-up, then the race started and the bookkeeping so far forgotten.
    void StartRace() {
        // The first frame brings the warm-up that Go needs. The counters are cleared last, so a
        // test sees only the effects of its own steps.
        stage->Frames(1);
        app->Go();
        saves = 0;
        events.clear();
    }
    // A reference to the live record: setting a count through it neither saves nor fires an event,
    // so tests can arrange values without disturbing the counters.
    SavedData& Record() { return saved->SavedData(); }
    CoreController& Core() { return *stage->core; }

    std::unique_ptr<AppStage> world;
    CoreStage* stage = nullptr;
    SavedDataController* saved = nullptr;
    AppController* app = nullptr;
    int saves = 0;
    std::vector<std::string> events;
};

TEST_F(AppFlow, AFirstStartWarmsUpLevelZeroBehindTheMenuAndWritesOnlyTheNewRecord) {
    // Nothing is warmed up at creation; the first frame does it.
    EXPECT_FALSE(Core().GameStateMachine.CurrentState());
    stage->Frames(1);
    // The start-up warm-up is announced as "exited", the same event that quitting to the menu
    // gives.
    EXPECT_EQ(events, (std::vector<std::string>{"exited"}));
    EXPECT_TRUE(stage->InState(Core().GS_WARMUP));
    EXPECT_EQ(Core().CurrentLevelIdx(), 0);
    EXPECT_EQ(saves, 1);
    // Beside the new record only the SDK stand-in's log; no cohort is drawn before it is needed.
    EXPECT_EQ(Entries(), (std::set<std::string>{"analytics.jsonl", "save.json"}));
    // Idle frames must not write the record again.
    stage->Frames(5);
    EXPECT_EQ(saves, 1);
}

TEST_F(AppFlow, AWonLevelMovesTheLevelIndexOnAndIsSavedOnce) {
    StartRace();
    Core().Win(*Core().PlayerCharacter());
    EXPECT_EQ(app->GetPlayerLevel(), 1);
    EXPECT_EQ(app->GetBestScore(), 0);
    EXPECT_EQ(saves, 1);
    EXPECT_EQ(events, (std::vector<std::string>{"cleared"}));  // no new best with a score of 0
    // Quit warms up the level the record now names, which the win moved from 0 to 1.
    app->Quit();
    EXPECT_EQ(Core().CurrentLevelIdx(), 1);
}

TEST_F(AppFlow, AWonLevelRecordsTheBestScoreWithTheWinBonus) {
    // The race itself scores 0, so only the bonus of 70 can beat the stored 50. The best score is
    // announced before the cleared level.
    stage->def->score.winBonus = 70;
    StartRace();
    Record().inventory.SetCount(SavedDataTUType::BEST_SCORE_DEFAULT, 50);
    Core().Win(*Core().PlayerCharacter());
    EXPECT_EQ(app->GetBestScore(), 70);
    EXPECT_EQ(events, (std::vector<std::string>{"best", "cleared"}));
}

TEST_F(AppFlow, AGameOverRecordsOnlyABetterScoreAndKeepsTheLevel) {
    struct Case {
        std::int64_t score, best, expectedBest;
        int saves;
    };
    // Better, equal and worse than the stored 20. An equal score is no new best, so it causes
    // neither a save nor an event.
    for (const Case& c : {Case{30, 20, 30, 1}, Case{20, 20, 20, 0}, Case{10, 20, 20, 0}}) {
        SCOPED_TRACE(c.score);
        StartRace();
        const std::int32_t seed = Core().CurrentSeed();
        Record().inventory.SetCount(SavedDataTUType::BEST_SCORE_DEFAULT, c.best);
        // Relies on the score starting from 0 in each row: 30 carried over from the first row
        // would make the second 50, a new best.
        stage->score->IncScore(c.score, nullptr);
        Core().Win(*stage->Opponent(0));
        EXPECT_TRUE(stage->InState(Core().GS_GAME_OVER));
        EXPECT_EQ(app->GetBestScore(), c.expectedBest);
        EXPECT_EQ(saves, c.saves);
        EXPECT_EQ(events.size(), static_cast<size_t>(c.saves));  // "best" when it changed
        EXPECT_EQ(app->GetPlayerLevel(), 0);
        app->Quit();
        EXPECT_EQ(Core().CurrentSeed(), seed);  // the same level again
    }
}

TEST_F(AppFlow, WonCoinsAreAddedToTheSavedCoinsAndSaved) {
    StartRace();
    Core().WinCurrenciesRaw(30);
    // A win of zero coins still saves and notifies, hence two of each below.
    Core().WinCurrenciesRaw(0);
    EXPECT_EQ(app->GetCurrencies(), 30);
    EXPECT_EQ(saves, 2);
    EXPECT_EQ(events, (std::vector<std::string>{"currencies", "currencies"}));
}

TEST_F(AppFlow, ARestartRequestWarmsUpTheSavedLevelAndStartsItAtTheNextFrame) {
    stage->Frames(1);
    int warmups = 0;
    // Subscribed after the start-up frame, so that warm-up is not counted.
    Core().onWarmup.Subscribe([&] { ++warmups; });
    app->needRestart = true;
    stage->Frames(1);
    EXPECT_FALSE(app->needRestart);
    EXPECT_EQ(warmups, 1);
    EXPECT_TRUE(stage->InState(Core().GS_STARTED));
    // The request was cleared when it was served, so another frame must not warm up again.
    stage->Frames(1);
    EXPECT_EQ(warmups, 1);
}

TEST_F(AppFlow, ResettingTheDataStartsAfreshFromTheFirstLevel) {
    StartRace();
    // Every value set here differs from what a reset leaves, so an untouched field would show.
    Record().inventory.SetCount(SavedDataTUType::CURRENCY, 500);
    Record().inventory.SetCount(SavedDataTUType::BEST_SCORE_DEFAULT, 80);
    Record().inventory.SetCount(SavedDataTUType::LEVEL_IDX, 4);
    Record().vibrationEnabled = false;
    Record().audioEnabled = true;
    app->SetPlayerCohort(std::string("b"));
    // Setting the cohort fired events of its own, which must not mix with those of the reset.
    events.clear();
    app->ResetData();
    EXPECT_EQ(app->GetCurrencies(), 0);
    EXPECT_EQ(app->GetBestScore(), 0);
    EXPECT_EQ(app->GetPlayerLevel(), 0);
    EXPECT_TRUE(Record().vibrationEnabled);
    EXPECT_FALSE(Record().audioEnabled);
    // Checked before the bridge is asked for a cohort, since that question stores a new one.
    EXPECT_EQ(engine::KeyValueStore::Shared().Count(), 0u);
    // No "best" is fired, although the best score drops from 80 to 0.
    EXPECT_EQ(events, (std::vector<std::string>{"currencies", "level", "cohort", "exited"}));
    EXPECT_TRUE(stage->InState(Core().GS_WARMUP));
    EXPECT_EQ(Core().CurrentLevelIdx(), 0);
    // The cohort was forgotten, not just erased from the store: the next question draws anew.
    const std::string drawn = world->bridge->GetPlayerCohort();
    // The draw may give either cohort, so both pass; what matters is that the store holds the one
    // returned.
    EXPECT_TRUE(drawn == "Control" || drawn == "b") << drawn;
    EXPECT_EQ(engine::KeyValueStore::Shared().GetString(ORV::PelkonAdapter::CURRENT_COHORT_SAVE_KEY), drawn);
}

TEST_F(AppFlow, ChangingTheCohortGoesThroughTheBridgeForgetsCachedAnswersAndWarmsUpAgain) {
    // Stored before the start so that the cohort is fixed instead of drawn.
    engine::KeyValueStore::Shared().SetString(ORV::PelkonAdapter::CURRENT_COHORT_SAVE_KEY, "Control");
    StartRace();
    // Asking now gets the "no" answer cached; the same question after the change must give "yes".
    EXPECT_FALSE(world->features->IsFeatureActive("OnlyB"));
    app->SetPlayerCohort(std::string("b"));
    EXPECT_EQ(engine::KeyValueStore::Shared().GetString(ORV::PelkonAdapter::CURRENT_COHORT_SAVE_KEY), "b");
    EXPECT_EQ(world->bridge->GetPlayerCohort(), "b");
    EXPECT_TRUE(world->features->IsFeatureActive("OnlyB"));
    EXPECT_EQ(events, (std::vector<std::string>{"cohort", "exited"}));
    EXPECT_TRUE(stage->InState(Core().GS_WARMUP));
}

TEST_F(AppFlow, TheDebugOperationsChangeTheSavedRecordAndSayWhat) {
    struct Case {
        const char* name;
        // A plain function pointer is enough because the lambdas in the table capture nothing.
        void (*op)(AppController&);
        std::int64_t level, coins;
        std::vector<std::string> events;
    };
    // Each row starts from level 0 and 7 coins: rich adds 100000 to them, poor sets them to 0, and
    // next level also warms up again, hence its "exited".
    const Case cases[] = {
        {"next level", [](AppController& a) { a.DebugNextLevel(); }, 1, 7, {"level", "exited"}},
        {"rich", [](AppController& a) { a.DebugRich(); }, 0, 100007, {"currencies"}},
        {"poor", [](AppController& a) { a.DebugPoor(); }, 0, 0, {"currencies"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        StartRace();
        // Set again for each row, because the operation before has changed the saved record.
        Record().inventory.SetCount(SavedDataTUType::LEVEL_IDX, 0);
        Record().inventory.SetCount(SavedDataTUType::CURRENCY, 7);
        c.op(*app);
        EXPECT_EQ(app->GetPlayerLevel(), c.level);
        EXPECT_EQ(app->GetCurrencies(), c.coins);
        EXPECT_EQ(saves, 1);
        EXPECT_EQ(events, c.events);
    }
}

}  // namespace
}  // namespace coretest
