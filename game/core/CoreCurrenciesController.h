#pragma once
// The currencies (coins) won in the level being played. Each gain is handed on to the
// subscribers of onWinCurrencies, which store it in the saved inventory and show it on screen;
// the tally itself is only the level's. Owned by the core controller, reset at every warm-up.
#include <cstdint>

#include "engine/core/EventList.h"
#include "engine/core/Transform.h"
#include "game/core/CoreDef.h"

class CoreCurrenciesController {
public:
    CoreCurrenciesDef Def;              // set by Setup
    std::int32_t CurrenciesWon = 0;     // this level's, multiplication included
    bool CurrenciesMultiplied = false;  // the one multiplication of the level has happened

    /// (count, the object the gain is shown to come from)
    engine::EventList<std::int32_t, engine::Transform*> onWinCurrencies;
    engine::EventList<> onMultiplyCurrencies;

    void Setup(const CoreCurrenciesDef& def) { Def = def; }
    void Reset() {
        CurrenciesMultiplied = false;
        CurrenciesWon = 0;
    }
    /// Adds `count` to CurrenciesWon, then tells onWinCurrencies (also for 0).
    void WinCurrency(std::int32_t count, engine::Transform* from);
    /// Once per level: an extra gain that brings the level's total to CurrenciesWon x
    /// currencyMultiplier (32-bit arithmetic, wrapping), then onMultiplyCurrencies. Later calls
    /// do nothing until Reset.
    void MultiplyCurrencies(engine::Transform* from);
};
