#pragma once
// The top of the game: ties the core controller to the saved progress. It warms up the level
// whose index is saved, starts it when the player asks, and when a level ends records the new
// level index, the best score and the coins won, writing the whole saved record after each
// change. The screens call it to play, quit to the menu, reset the saved data and change the
// A/B cohort, and listen to its event lists.
//
// Start-up: before its first frame it calls Quit(), which raises onGameExited (the main menu)
// and warms up the saved level index behind it; reading that index is the first access to the
// saved record, which loads the saved file or writes a new one.
//
// The A/B cohort is the publisher bridge's (MetaPelk) to keep, and the A/B features controller
// caches what it answered for it: changing the cohort goes through the one and empties the
// other's cache.
#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include "engine/core/Component.h"
#include "engine/core/EventList.h"
#include "engine/core/Object.h"
#include "game/core/CoreController.h"
#include "game/core/CoreDef.h"
#include "game/core/SavedData.h"

class AppController : public engine::Component {
public:
    engine::Ref<CoreController> coreGame;
    engine::Ref<SavedDataController> savedDataController;
    engine::Ref<MetaDef> metaDef;  // read by nothing

    engine::EventList<> onGameExited;         // every Quit
    engine::EventList<> onCurrenciesChanged;  // the saved coins changed
    engine::EventList<> onLevelChanged;       // the saved level index changed outside a victory
    engine::EventList<> onLevelCleared;       // a won level was recorded
    engine::EventList<> onBestScoreChanged;   // a new best score was recorded
    engine::EventList<> onCohortChanged;      // the A/B cohort was changed or reset

    bool needRestart = false;  // restart the level at the next frame

    AppController() = default;
    /// A copy keeps the scene's settings only: no subscription.
    AppController(const AppController& other);
    ~AppController() override;

    void Go();
    /// onGameExited, then the saved level is warmed up.
    void Quit();
    /// Quit(), then Go().
    void Restart();
    std::int64_t GetPlayerLevel();
    std::int64_t GetBestScore();
    std::int64_t GetCurrencies();
    /// Cohort cleared, key-value storage emptied, a new saved record written, the three
    /// changes announced, and the first level warmed up.
    void ResetData();
    /// Sets the player's cohort (none: back to the default), clears the A/B features' cache,
    /// announces it and warms up the saved level again.
    void SetPlayerCohort(const std::optional<std::string>& cohort);

    void DebugNextLevel();
    void DebugRich();
    void DebugPoor();

    template <class V> void Visit(V& v) {
        v("coreGame", coreGame);
        v("savedDataController", savedDataController);
        v("metaDef", metaDef);
        v("needRestart", needRestart);
    }

protected:
    void OnCreate() override;
    void OnFirstFrame() override { Quit(); }
    void OnFrame() override;
    void OnDestroyed() override { Unsubscribe(); }

private:
    SavedDataInventory* Inventory();
    void Save();
    void RecordWonLevel();
    void RecordBestScore();
    void AddCoins(std::int32_t count);
    /// Applies `change` to the saved inventory, writes the record and raises `changed`; false
    /// (and nothing done) without a saved-data controller.
    bool ChangeSaved(const std::function<void(SavedDataInventory&)>& change, engine::EventList<>& changed);
    void Unsubscribe();

    engine::Ref<CoreController> subscribed;  // the core controller the tokens below belong to
    engine::EventToken gameOverToken = 0, gameWonToken = 0, coinsToken = 0;
};
