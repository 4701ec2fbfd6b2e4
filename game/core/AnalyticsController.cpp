/*
 * Reports the start and end of a game to the publisher bridge by listening to three events of the
 * core controller. OnFirstFrame reaches that controller through the application controller and
 * keeps it with one token per event; level and score are read from it when a report is made. The
 * callbacks capture this object, so the destructor has to unsubscribe them.
 */
#include "game/core/AnalyticsController.h"

#include "ORV/MetaPelk.h"
#include "engine/core/Log.h"
#include "game/core/AppController.h"
#include "game/core/CoreController.h"
#include "game/core/ScoreController.h"

AnalyticsController::~AnalyticsController() { Unsubscribe(); }

// Indices count from 0 and labels from 1: index 0 gives "level_1".
std::string AnalyticsController::LevelLabel(std::int64_t levelIdx) { return "level_" + std::to_string(levelIdx + 1); }

void AnalyticsController::OnFirstFrame() {
    // Drops earlier subscriptions first, so that running this again cannot report an event twice.
    Unsubscribe();
    const AppController* a = app.Get();
    CoreController* core = a ? a->coreGame.Get() : nullptr;
    if (!core) {
        engine::Log::Error("AnalyticsController on {} has no application controller with a core controller (app): nothing is reported",
                           Name());
        return;
    }
    subscribed = core;
    startedToken = core->onGameStarted.Subscribe([this] { OnGameStarted(); });
    wonToken = core->onGameWon.Subscribe([this] { OnGameWon(); });
    overToken = core->onGameOver.Subscribe([this] { OnGameOver(); });
}

// Harmless before the first subscription or twice in a row: with no controller held, the tokens
// are not used.
void AnalyticsController::Unsubscribe() {
    if (CoreController* core = subscribed.Get()) {
        core->onGameStarted.Unsubscribe(startedToken);
        core->onGameWon.Unsubscribe(wonToken);
        core->onGameOver.Unsubscribe(overToken);
    }
    subscribed = nullptr;
}

std::string AnalyticsController::CurrentLabel() const {
    const CoreController* core = subscribed.Get();
    return LevelLabel(core ? core->CurrentLevelIdx() : 0);
}

namespace {

ORV::MetaPelk* Bridge(const char* what) {
    ORV::MetaPelk* bridge = ORV::MetaPelk::Instance();
    if (!bridge) engine::Log::Error("No publisher bridge (MetaPelk) in the scene: the game's {} is not reported", what);
    return bridge;
}

}  // namespace

void AnalyticsController::OnGameStarted() {
    if (ORV::MetaPelk* bridge = Bridge("start")) bridge->OnGameStarted(CurrentLabel());
}

void AnalyticsController::Finished(bool levelComplete) {
    ORV::MetaPelk* bridge = Bridge("end");
    if (!bridge) return;
    const CoreController* core = subscribed.Get();
    const ScoreController* score = core ? core->scoreController.Get() : nullptr;
    // Narrowed to 32 bits as the score is everywhere it leaves the race (coins, the screens).
    const auto points = static_cast<std::int32_t>(score ? score->Score() : 0);
    // Without a score controller the points are 0. A float holds whole numbers exactly up to
    // 16777216; larger scores may be rounded.
    bridge->OnGameFinished(levelComplete, static_cast<float>(points), CurrentLabel());
}
