#include "app/LevelRecorder.h"

#include <algorithm>

#include "engine/core/Log.h"
#include "engine/core/Scene.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Time.h"
#include "game/core/AppController.h"
#include "game/core/CoreController.h"
#include "game/core/ScoreController.h"
#include "game/race/AI.h"
#include "game/race/Character.h"

namespace app {

LevelRecorder::~LevelRecorder() { Unsubscribe(); }

void LevelRecorder::Unsubscribe() {
    if (CoreController* c = core.Get()) {
        c->onGameStarted.Unsubscribe(startedToken);
        c->onRevive.Unsubscribe(reviveToken);
        c->onGameWon.Unsubscribe(wonToken);
        c->onGameOver.Unsubscribe(overToken);
    }
    if (AppController* a = app.Get()) a->onGameExited.Unsubscribe(exitedToken);
}

bool LevelRecorder::Bind() {
    if (core.Get()) return true;
    engine::Scene* scene = GetScene();
    AppController* a = scene ? scene->Find<AppController>() : nullptr;
    if (!a || !a->coreGame.Get()) return false;
    app = a;
    core = a->coreGame.Get();
    startedToken = core->onGameStarted.Subscribe([this] { OnStarted(); });
    reviveToken = core->onRevive.Subscribe([this] {
        phase = Phase::RACING;
        endPending = false;
    });
    // The end is announced inside a physics step; the record is made at the frame's end.
    wonToken = core->onGameWon.Subscribe([this] {
        endPending = true;
        pendingResult = LevelResult::WON;
    });
    overToken = core->onGameOver.Subscribe([this] {
        endPending = true;
        pendingResult = LevelResult::LOST;
    });
    exitedToken = app->onGameExited.Subscribe([this] { OnExited(); });
    return true;
}

void LevelRecorder::OnFirstFrame() {
    if (!Bind()) {
        engine::Log::Error("The main scene has no application controller with a core controller: nothing to play");
        finished = true;
        exitCode = 1;
        return;
    }
    // The application controller warmed the saved level up before its own first frame.
    CheckWarmup();
}

void LevelRecorder::CheckWarmup() {
    const std::string& error = core->LastWarmupError();
    if (error.empty()) return;
    record = {};
    record.level = core->CurrentLevelIdx();
    record.seed = core->CurrentSeed();
    WriteError(error);
}

void LevelRecorder::ReportError(const std::string& message) {
    if (finished || !Bind()) return;
    // An error line names the level and why; what was raced of it is not part of it.
    record = {};
    record.level = core->CurrentLevelIdx();
    record.seed = core->CurrentSeed();
    WriteError(message);
    phase = Phase::MENU;  // recorded: leaving it later writes no second line
}

void LevelRecorder::WriteError(const std::string& message) {
    record.result = LevelResult::ERROR;
    record.message = message;
    exitCode = 1;
    if (settings.levels >= 0) finished = true;  // the same level would fail again
    Write();
}

const std::vector<Character*>& LevelRecorder::Racers() {
    // Found once per level: walking the whole course for them every frame cost a fifth of a
    // headless race. Found again when one of them went away.
    bool stale = racerRefs.empty();
    for (const engine::Ref<Character>& c : racerRefs) stale = stale || !c.Get();
    racers.clear();  // reused: this runs every frame of a race
    if (stale) {
        racerRefs.clear();
        if (engine::Transform* cont = core->DynamicContainer())
            cont->GetSceneObject().FindAllInDescendants<Character>(racers, true);
        for (Character* c : racers) racerRefs.emplace_back(c);
    } else {
        for (const engine::Ref<Character>& c : racerRefs) racers.push_back(c.Get());
    }
    return racers;
}

void LevelRecorder::OnStarted() {
    record = {};
    record.level = core->CurrentLevelIdx();
    record.seed = core->CurrentSeed();
    for (const engine::Ref<engine::SceneObject>& s : core->CurrentLevelPrefabs())
        record.sections.push_back(s.Get() ? s->Name() : std::string("?"));
    record.result = LevelResult::LOST;
    startedAt = engine::Time::GameTime();
    progress.Start(startedAt);
    racerRefs.clear();  // a new level: its racers are found at the first look
    endPending = false;
    phase = Phase::RACING;
}

bool LevelRecorder::Parked(const Character& c) {
    // On the first levels a rival stops racing once it has taken the sockets it may (it never
    // goes for the win): from then on it is out of the race, like one that won.
    const AI* rival = c.GetSceneObject().Find<AI>();
    return rival && rival->IsParked(c);
}

void LevelRecorder::WatchProgress() {
    const double now = engine::Time::GameTime();
    for (Character* c : Racers())
        progress.Observe(c->GetSceneObject().Id(), c->color, c->isAlive && !c->Won() && !Parked(*c), c->currentAnchorIdx,
                         c->GetTransform().Position().z, now);
}

void LevelRecorder::NoteProgress() {
    record.longestStall = progress.LongestStall();
    record.stalledRacer = progress.StalledRacer();
}

void LevelRecorder::NoteEliminations() {
    // Racers die in the order the elimination rule goes through them (the player first, then
    // the opponents in creation order), which is also their order below the container.
    for (Character* c : Racers())
        if (!c->isAlive && std::find(record.eliminated.begin(), record.eliminated.end(), c->color) == record.eliminated.end())
            record.eliminated.push_back(c->color);
}

void LevelRecorder::NoteEnd(LevelResult result) {
    record.result = result;
    NoteEliminations();
    record.seconds = engine::Time::GameTime() - startedAt;
    if (const ScoreController* score = core->scoreController.Get()) record.score = score->Score();
    record.winner.reset();
    for (Character* c : Racers())
        if (c->Won()) record.winner = c->color;
    NoteProgress();
    phase = Phase::ENDED;
    endedAt = engine::Time::RealTime();
}

void LevelRecorder::OnExited() {
    if (phase == Phase::MENU) return;  // the start-up's return to the menu, or a second one
    if (phase == Phase::RACING) {
        // Left during the race: the timeout below, or the in-game screen's quit.
        NoteEliminations();
        record.seconds = engine::Time::GameTime() - startedAt;
        if (const ScoreController* score = core->scoreController.Get()) record.score = score->Score();
        NoteProgress();
    }
    // Coins are credited on the victory screen, before it leaves; the warm-up that follows this
    // event clears them.
    record.coins = core->currenciesController.CurrenciesWon;
    Write();
    phase = Phase::MENU;
    warmupToCheck = true;  // the level the menu now shows is warmed up right after this event
}

void LevelRecorder::Write() {
    if (settings.report) *settings.report << ToJsonLine(record) << '\n' << std::flush;
    ++ended;
    if (settings.levels >= 0 && ended >= settings.levels) finished = true;
}

void LevelRecorder::OnFrame() {
    if (finished || !Bind()) return;
    if (warmupToCheck) {
        warmupToCheck = false;
        CheckWarmup();
        if (finished) return;
    }
    switch (phase) {
        case Phase::MENU:
            if (!core->LastWarmupError().empty()) return;
            if (settings.unattended) app->Go();
            return;
        case Phase::RACING:
            NoteEliminations();
            WatchProgress();
            if (endPending) {
                endPending = false;
                NoteEnd(pendingResult);
            } else if (engine::Time::GameTime() - startedAt >= TIMEOUT) {
                record.result = LevelResult::TIMEOUT;
                record.winner.reset();
                app->Quit();
            }
            return;
        case Phase::ENDED:
            if (!settings.unattended || engine::Time::RealTime() - endedAt < END_PAUSE) return;
            if (record.result == LevelResult::WON) core->WinCurrencies();  // what the victory screen's collect does
            app->Quit();
            return;
    }
}

}  // namespace app
