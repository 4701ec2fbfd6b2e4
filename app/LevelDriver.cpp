#include "app/LevelDriver.h"

#include <algorithm>

#include "engine/core/Log.h"
#include "engine/core/Scene.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Time.h"
#include "engine/platform/Input.h"
#include "game/core/AppController.h"
#include "game/core/CoreController.h"
#include "game/core/ScoreController.h"
#include "game/race/Character.h"

namespace app {

LevelDriver::~LevelDriver() {
    if (CoreController* c = core.Get()) {
        c->onGameWon.Unsubscribe(wonToken);
        c->onGameOver.Unsubscribe(overToken);
    }
}

bool LevelDriver::Bind() {
    if (core.Get()) return true;
    engine::Scene* scene = GetScene();
    AppController* a = scene ? scene->Find<AppController>() : nullptr;
    if (!a || !a->coreGame.Get()) return false;
    app = a;
    core = a->coreGame.Get();
    // The end is announced inside a physics step; the record is made at the frame's end.
    wonToken = core->onGameWon.Subscribe([this] {
        endPending = true;
        pendingResult = LevelResult::WON;
    });
    overToken = core->onGameOver.Subscribe([this] {
        endPending = true;
        pendingResult = LevelResult::LOST;
    });
    return true;
}

void LevelDriver::OnFirstFrame() {
    if (!Bind()) {
        engine::Log::Error("The main scene has no application controller with a core controller: nothing to play");
        finished = true;
        exitCode = 1;
        return;
    }
    // The application controller warmed the saved level up before its own first frame.
    CheckWarmup();
}

void LevelDriver::CheckWarmup() {
    const std::string& error = core->LastWarmupError();
    if (error.empty()) return;
    record = {};
    record.level = core->CurrentLevelIdx();
    record.seed = core->CurrentSeed();
    EndLevel(LevelResult::ERROR, error);
}

void LevelDriver::FindRacers() {
    // Once per level: walking the whole course for them every frame cost a fifth of a race.
    racers.clear();
    found.clear();
    if (engine::Transform* cont = core->DynamicContainer())
        cont->GetSceneObject().FindAllInDescendants<Character>(found, true);
    for (Character* c : found) racers.emplace_back(c);
}

void LevelDriver::StartLevel() {
    record = {};
    record.level = core->CurrentLevelIdx();
    record.seed = core->CurrentSeed();
    for (const engine::Ref<engine::SceneObject>& s : core->CurrentLevelPrefabs())
        record.sections.push_back(s.Get() ? s->Name() : std::string("?"));
    startedAt = engine::Time::GameTime();
    progress.Start(startedAt);
    FindRacers();
    endPending = false;
    phase = Phase::RACING;
    app->Go();
}

void LevelDriver::NoteEliminations() {
    // Racers die in the order the elimination rule goes through them (the player first, then
    // the opponents in creation order), which is also their order below the container.
    for (const engine::Ref<Character>& c : racers)
        if (c.Get() && !c->isAlive && std::find(record.eliminated.begin(), record.eliminated.end(), c->color) == record.eliminated.end())
            record.eliminated.push_back(c->color);
}

void LevelDriver::WatchProgress() {
    const double now = engine::Time::GameTime();
    for (const engine::Ref<Character>& c : racers) {
        if (!c.Get()) continue;
        progress.Observe(c->GetSceneObject().Id(), c->color, c->isAlive && !c->Won(), c->currentAnchorIdx,
                         c->GetTransform().Position().z, now);
    }
}

void LevelDriver::EndLevel(LevelResult result, const std::string& message) {
    record.result = result;
    if (result == LevelResult::ERROR) {
        record.message = message;
        exitCode = 1;
        if (settings.levels >= 0) finished = true;  // the same level would fail again
    } else {
        NoteEliminations();
        record.seconds = engine::Time::GameTime() - startedAt;
        if (const ScoreController* score = core->scoreController.Get()) record.score = score->Score();
        for (const engine::Ref<Character>& c : racers)
            if (c.Get() && c->Won()) record.winner = c->color;
        record.longestStall = progress.LongestStall();
        record.stalledRacer = progress.StalledRacer();
        if (result == LevelResult::WON) {
            // What the victory screen's collect does.
            core->WinCurrencies();
            record.coins = core->currenciesController.CurrenciesWon;
        }
    }
    if (settings.report) *settings.report << ToJsonLine(record) << '\n' << std::flush;
    ++ended;
    if (settings.levels >= 0 && ended >= settings.levels) finished = true;
    phase = Phase::ENDED;
    endedAt = engine::Time::RealTime();
}

void LevelDriver::OnFrame() {
    if (finished || !Bind()) return;
    switch (phase) {
        case Phase::MENU: {
            if (!core->LastWarmupError().empty()) return;
            if (!settings.startOnTap) {
                StartLevel();
                return;
            }
            // A tap starts the level when the finger lifts, so the touch that pressed "start"
            // does not go on to steer the racer.
            if (engine::Input::TouchCount() > 0 && engine::Input::GetTouch(0).phase == engine::TouchPhase::ENDED) StartLevel();
            return;
        }
        case Phase::RACING:
            NoteEliminations();
            WatchProgress();
            if (endPending) EndLevel(pendingResult);
            else if (engine::Time::GameTime() - startedAt >= TIMEOUT) EndLevel(LevelResult::TIMEOUT);
            return;
        case Phase::ENDED:
            if (engine::Time::RealTime() - endedAt < END_PAUSE) return;
            phase = Phase::MENU;
            app->Quit();
            CheckWarmup();
            return;
    }
}

}  // namespace app
