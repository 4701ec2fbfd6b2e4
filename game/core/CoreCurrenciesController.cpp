#include "game/core/CoreCurrenciesController.h"

void CoreCurrenciesController::WinCurrency(std::int32_t count, engine::Transform* from) {
    CurrenciesWon = static_cast<std::int32_t>(static_cast<std::int64_t>(CurrenciesWon) + count);
    onWinCurrencies.Invoke(count, from);
}

void CoreCurrenciesController::MultiplyCurrencies(engine::Transform* from) {
    if (CurrenciesMultiplied) return;
    // Products beyond 32 bits wrap as the 32-bit arithmetic of the tally does, instead of being
    // undefined.
    const std::int64_t extra = static_cast<std::int64_t>(CurrenciesWon) * (static_cast<std::int64_t>(Def.currencyMultiplier) - 1);
    WinCurrency(static_cast<std::int32_t>(static_cast<std::uint32_t>(extra)), from);
    CurrenciesMultiplied = true;
    onMultiplyCurrencies.Invoke();
}
