// The analytics controller on the application's stage with the publisher bridge: a start, a win,
// a game over and a revive reach the SDKs in order, labelled with the level being played and
// carrying its score as a 32-bit integer.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "../../engine/platform/TempDataFolder.h"
#include "AppStage.h"
#include "engine/core/Log.h"
#include "engine/platform/KeyValueStore.h"
#include "game/core/AnalyticsController.h"
#include "support/SdkLines.h"

namespace coretest {
namespace {

// The tests compare whole log lines as text, so key order, spacing and quoting must match exactly
// what the SDK log writes. The label goes inside the quotes: level_5 gives
// "levelNumber":"level_5".
std::string Started(const std::string& label) {
    return R"({"sdk":"publisher","event":"GameStarted","fields":{"levelNumber":")" + label + R"("}})";
}
const std::string START = R"({"sdk":"analytics","event":"ProgressionEvent","fields":{"status":"Start","progression01":"game"}})";
// The publisher line carries the score with a fraction. Callers pass bare digits and ".0" is added
// here, so "1250" becomes "score":1250.0.
std::string Finished(bool complete, const std::string& score, const std::string& label) {
    return R"({"sdk":"publisher","event":"GameFinished","fields":{"levelComplete":)" + std::string(complete ? "true" : "false") +
           R"(,"score":)" + score + R"(.0,"levelNumber":")" + label + R"("}})";
}
// The analytics line for the same end has the score without the fraction, and Complete or Fail in
// place of a boolean.
std::string Ended(bool complete, const std::string& score) {
    return R"({"sdk":"analytics","event":"ProgressionEvent","fields":{"status":")" + std::string(complete ? "Complete" : "Fail") +
           R"(","progression01":"game","score":)" + score + "}}";
}

class Analytics : public tr::test::TempDataFolder {
protected:
    void SetUp() override {
        TempDataFolder::SetUp();
        // The store is shared by the whole process, so it is reloaded after the base set-up and
        // before the stage is built on it.
        engine::KeyValueStore::Shared().Reload();
        world = std::make_unique<AppStage>();
        engine::SceneObject* o = world->stage->content.scene.CreateObject("Analytics");
        // Kept inactive until app is wired, so the controller does not start up with a null app.
        o->SetActive(false);
        analytics = o->AddComponent<AnalyticsController>();
        analytics->app = world->app;
        o->SetActive(true);
        world->stage->Frames(1);  // start-up: the level is warmed up, the controller subscribes
    }
    void TearDown() override {
        // The stage goes first, while the folder and the store it was built on are still in place.
        world.reset();
        engine::KeyValueStore::Shared().Reload();
        TempDataFolder::TearDown();
    }
    /// The level of index `levelIdx` warmed up behind the menu, as the saved record would name it.
    void WarmUp(std::int64_t levelIdx) {
        // Only the record is changed here; Quit then warms up the level that the record names.
        world->saved->SavedData().inventory.SetCount(SavedDataTUType::LEVEL_IDX, levelIdx);
        world->app->Quit();
    }
    /// What reached the SDKs since the bridge's own creation lines.
    std::vector<std::string> Reported() {
        std::vector<std::string> lines = tr::test::SdkLines();
        // The min keeps the erase inside the vector when fewer than two lines were logged.
        lines.erase(lines.begin(), lines.begin() + std::min<size_t>(2, lines.size()));
        return lines;
    }
    CoreController& Core() { return world->Core(); }

    std::unique_ptr<AppStage> world;
    AnalyticsController* analytics = nullptr;
};

TEST_F(Analytics, AWinIsReportedWithTheLabelOfTheLevelPlayedAndItsScore) {
    // Index 4 is labelled level_5. By the time the win is reported the saved index is 5, so a
    // label read from the record then would wrongly be level_6.
    WarmUp(4);
    world->app->Go();
    world->stage->score->IncScore(1250, nullptr);
    Core().Win(*Core().PlayerCharacter());
    EXPECT_EQ(world->app->GetPlayerLevel(), 5);  // already moved on when the win is reported
    EXPECT_EQ(Reported(), (std::vector<std::string>{Started("level_5"), START, Finished(true, "1250", "level_5"),
                                                    Ended(true, "1250")}));
}

TEST_F(Analytics, AGameOverThenAReviveAndAWinReportBothEnds) {
    WarmUp(0);
    world->app->Go();
    world->stage->score->IncScore(30, nullptr);
    // A win by an opponent is the player's game over.
    Core().Win(*world->stage->Opponent(0));
    ASSERT_TRUE(world->stage->InState(Core().GS_GAME_OVER));
    Core().Revive();
    // The score runs on through a revive: 30 + 12 = 42 in the second end. The revive itself
    // reports no new start.
    world->stage->score->IncScore(12, nullptr);
    Core().Win(*Core().PlayerCharacter());
    EXPECT_EQ(Reported(), (std::vector<std::string>{Started("level_1"), START, Finished(false, "30", "level_1"), Ended(false, "30"),
                                                    Finished(true, "42", "level_1"), Ended(true, "42")}));
}

TEST_F(Analytics, TheScoreIsTakenAsA32BitInteger) {
    WarmUp(0);
    world->app->Go();
    // 2^32 + 5 keeps only its low 32 bits, which is 5.
    world->stage->score->IncScore((std::int64_t{1} << 32) + 5, nullptr);
    Core().Win(*world->stage->Opponent(0));
    const std::vector<std::string> lines = Reported();
    // Stops the test before lines[2] is read from a shorter list. Two start lines come first, so
    // index 2 is the publisher's end line.
    ASSERT_EQ(lines.size(), 4u);
    EXPECT_EQ(lines[2], Finished(false, "5", "level_1"));
}

TEST(AnalyticsLabel, LabelsNumberTheLevelFromOne) {
    struct Case {
        std::int64_t idx;
        const char* label;
    };
    // 2^40 is 1099511627776, so the last row shows that the label is counted in 64 bits, unlike
    // the reported score.
    for (const Case& c : {Case{0, "level_1"}, Case{4, "level_5"}, Case{(std::int64_t{1} << 40), "level_1099511627777"}})
        EXPECT_EQ(AnalyticsController::LevelLabel(c.idx), c.label);
}

TEST_F(Analytics, WithoutABridgeTheGameGoesOnAndSaysWhatWasNotReported) {
    engine::SceneObject::Destroy(&world->bridge->GetSceneObject());
    world->stage->Frames(1);
    // Captured only from here on, so the messages checked come from Go and Win.
    engine::LogCapture log;
    world->app->Go();
    Core().Win(*Core().PlayerCharacter());
    EXPECT_TRUE(log.Contains(engine::LogLevel::ERROR, "the game's start is not reported"));
    EXPECT_TRUE(log.Contains(engine::LogLevel::ERROR, "the game's end is not reported"));
    EXPECT_TRUE(Reported().empty());
}

}  // namespace
}  // namespace coretest
