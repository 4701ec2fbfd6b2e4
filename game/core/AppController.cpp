/*
 * Turns the core controller's events into saved progress: a won level, a game over or a coin win
 * changes the inventory, the record is written, and then this class's own listeners are told. All
 * access to the inventory goes through Inventory(), which gives null without a saved-data
 * controller; the getters then answer 0 and the recording methods change nothing. Quit, and what
 * ends in it, warms up the level index found in the record at that moment, so a changed index
 * reaches play only with the next Quit.
 */
#include "game/core/AppController.h"

#include "ORV/MetaPelk.h"
#include "Toolkit/ABTests/ABFeaturesController.h"
#include "engine/core/Log.h"
#include "engine/platform/KeyValueStore.h"

AppController::AppController(const AppController& o)
    : engine::Component(o),
      coreGame(o.coreGame),
      savedDataController(o.savedDataController),
      metaDef(o.metaDef),
      needRestart(o.needRestart) {}

// The subscribed lambdas capture `this`, so they must be gone from the core controller before this
// object is. After OnDestroyed has run, this second call finds `subscribed` null and does nothing.
AppController::~AppController() { Unsubscribe(); }

void AppController::OnCreate() {
    // The frame rate (60 frames per second) is the frame loop's, and moved transforms reach the
    // physics at the next physics step already: nothing to ask of the engine here.
    CoreController* core = coreGame.Get();
    if (!core) {
        engine::Log::Error("AppController on {} has no core controller (coreGame)", Name());
        return;
    }
    // Kept apart from coreGame, a public field that may point elsewhere by the time the tokens are
    // handed back.
    subscribed = core;
    gameOverToken = core->onGameOver.Subscribe([this] { RecordBestScore(); });
    gameWonToken = core->onGameWon.Subscribe([this] { RecordWonLevel(); });
    coinsToken = core->currenciesController.onWinCurrencies.Subscribe(
        [this](std::int32_t count, engine::Transform*) { AddCoins(count); });
}

void AppController::Unsubscribe() {
    if (CoreController* core = subscribed.Get()) {
        core->onGameOver.Unsubscribe(gameOverToken);
        core->onGameWon.Unsubscribe(gameWonToken);
        core->currenciesController.onWinCurrencies.Unsubscribe(coinsToken);
    }
    subscribed = nullptr;
}

void AppController::OnFrame() {
    if (!needRestart) return;
    // Cleared first: a restart that fails is not tried again every frame.
    needRestart = false;
    Restart();
}

// The pointer leads into the record held by the saved-data controller; callers fetch it anew for
// each operation instead of keeping it.
SavedDataInventory* AppController::Inventory() {
    SavedDataController* saved = savedDataController.Get();
    if (!saved) {
        engine::Log::Error("AppController on {} has no saved-data controller", Name());
        return nullptr;
    }
    return &saved->SavedData().inventory;
}

void AppController::Save() {
    if (SavedDataController* saved = savedDataController.Get()) saved->SaveData();
}

// Zero-based, so the fallback 0 means the first level.
std::int64_t AppController::GetPlayerLevel() {
    const SavedDataInventory* inventory = Inventory();
    return inventory ? inventory->GetCount(SavedDataTUType::LEVEL_IDX) : 0;
}

std::int64_t AppController::GetBestScore() {
    const SavedDataInventory* inventory = Inventory();
    return inventory ? inventory->GetCount(SavedDataTUType::BEST_SCORE_DEFAULT) : 0;
}

std::int64_t AppController::GetCurrencies() {
    const SavedDataInventory* inventory = Inventory();
    return inventory ? inventory->GetCount(SavedDataTUType::CURRENCY) : 0;
}

void AppController::Go() {
    if (CoreController* core = coreGame.Get()) core->Go();
}

// Listeners run while the old level is still in place, since the warm-up is what clears it. After
// a lost level 3 the same index 3 is warmed up again; after a win the record already says 4.
void AppController::Quit() {
    onGameExited.Invoke();
    if (CoreController* core = coreGame.Get()) core->Warmup(GetPlayerLevel());
}

void AppController::Restart() {
    Quit();
    Go();
}

// The index is raised and written before onLevelCleared, so listeners read the new one.
// RecordBestScore writes the record only for a new best, hence the Save of its own here.
void AppController::RecordWonLevel() {
    SavedDataInventory* inventory = Inventory();
    if (!inventory) return;
    inventory->AddReward(SavedDataTUType::LEVEL_IDX, 1);
    RecordBestScore();
    Save();
    onLevelCleared.Invoke();
}

void AppController::RecordBestScore() {
    const CoreController* core = coreGame.Get();
    const ScoreController* score = core ? core->scoreController.Get() : nullptr;
    SavedDataInventory* inventory = Inventory();
    if (!score || !inventory) return;
    // Only a strictly higher score counts: with 120 saved, another 120 neither writes nor
    // announces, while 121 does both.
    if (score->Score() <= inventory->GetCount(SavedDataTUType::BEST_SCORE_DEFAULT)) return;
    inventory->SetCount(SavedDataTUType::BEST_SCORE_DEFAULT, score->Score());
    Save();
    onBestScoreChanged.Invoke();
}

bool AppController::ChangeSaved(const std::function<void(SavedDataInventory&)>& change, engine::EventList<>& changed) {
    SavedDataInventory* inventory = Inventory();
    if (!inventory) return false;
    change(*inventory);
    Save();
    changed.Invoke();
    return true;
}

void AppController::AddCoins(std::int32_t count) {
    ChangeSaved([count](SavedDataInventory& i) { i.AddReward(SavedDataTUType::CURRENCY, count); }, onCurrenciesChanged);
}

namespace {

void SetBridgeCohort(const std::optional<std::string>& cohort) {
    if (ORV::MetaPelk* bridge = ORV::MetaPelk::Instance()) bridge->SetPlayerCohort(cohort);
    else engine::Log::Warning("No publisher bridge (MetaPelk) in the scene: the A/B cohort is not changed");
}

}  // namespace

void AppController::ResetData() {
    SetBridgeCohort(std::nullopt);
    engine::KeyValueStore::Shared().DeleteAll();
    if (SavedDataController* saved = savedDataController.Get()) saved->ResetData();
    onCurrenciesChanged.Invoke();
    onLevelChanged.Invoke();
    onCohortChanged.Invoke();
    Quit();
}

void AppController::SetPlayerCohort(const std::optional<std::string>& cohort) {
    SetBridgeCohort(cohort);
    // Emptied after the new cohort is set and before the announcement, so a listener that asks
    // again is not given an answer cached for the old cohort.
    if (auto* features = ORV::UvelToolkit::ABTests::ABFeaturesController::Instance()) features->ClearCache();
    else engine::Log::Warning("No ABFeaturesController in the scene: no A/B answers to forget");
    onCohortChanged.Invoke();
    Quit();
}

void AppController::DebugNextLevel() {
    // Quit runs only when the index really changed; without a record there is no new level to
    // show.
    if (ChangeSaved([](SavedDataInventory& i) { i.AddReward(SavedDataTUType::LEVEL_IDX, 1); }, onLevelChanged)) Quit();
}

void AppController::DebugRich() {
    ChangeSaved([](SavedDataInventory& i) { i.AddReward(SavedDataTUType::CURRENCY, 100000); }, onCurrenciesChanged);
}

void AppController::DebugPoor() {
    ChangeSaved([](SavedDataInventory& i) { i.SetCount(SavedDataTUType::CURRENCY, 0); }, onCurrenciesChanged);
}

