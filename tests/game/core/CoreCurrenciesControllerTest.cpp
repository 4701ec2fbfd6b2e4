// The level's currencies: every gain (also 0) is handed on, the one multiplication per level
// brings the total to gains x multiplier, and Reset opens the next level.
#include <gtest/gtest.h>

#include <vector>

#include "game/core/CoreCurrenciesController.h"

namespace {

struct Listener {
    std::vector<std::int32_t> gains;
    int multiplied = 0;
    explicit Listener(CoreCurrenciesController& c) {
        c.onWinCurrencies.Subscribe([this](std::int32_t count, engine::Transform*) { gains.push_back(count); });
        c.onMultiplyCurrencies.Subscribe([this] { ++multiplied; });
    }
};

TEST(CoreCurrenciesController, GainsAreCountedAndHandedOnEvenWhenZero) {
    CoreCurrenciesController c;
    Listener heard(c);
    c.WinCurrency(0, nullptr);
    c.WinCurrency(20, nullptr);
    EXPECT_EQ(c.CurrenciesWon, 20);
    EXPECT_EQ(heard.gains, (std::vector<std::int32_t>{0, 20}));
}

TEST(CoreCurrenciesController, OneMultiplicationPerLevelBringsTheTotalToGainsTimesMultiplier) {
    struct Case {
        const char* name;
        std::int32_t multiplier;
        std::int32_t won;
        std::int32_t extra;  // the one extra gain
    };
    const Case cases[] = {
        {"x3 on 20", 3, 20, 40},
        {"x1 gains nothing but still counts", 1, 20, 0},
        {"x0 takes the gains back", 0, 20, -20},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        CoreCurrenciesController c;
        CoreCurrenciesDef def;
        def.currencyMultiplier = k.multiplier;
        c.Setup(def);
        Listener heard(c);
        c.WinCurrency(k.won, nullptr);
        c.MultiplyCurrencies(nullptr);
        EXPECT_EQ(c.CurrenciesWon, k.won + k.extra);
        EXPECT_TRUE(c.CurrenciesMultiplied);
        EXPECT_EQ(heard.gains, (std::vector<std::int32_t>{k.won, k.extra}));
        EXPECT_EQ(heard.multiplied, 1);
        c.MultiplyCurrencies(nullptr);  // a second call does nothing
        EXPECT_EQ(c.CurrenciesWon, k.won + k.extra);
        EXPECT_EQ(heard.multiplied, 1);

        c.Reset();
        EXPECT_EQ(c.CurrenciesWon, 0);
        EXPECT_FALSE(c.CurrenciesMultiplied);
        c.WinCurrency(5, nullptr);
        c.MultiplyCurrencies(nullptr);  // a new level multiplies again
        EXPECT_EQ(heard.multiplied, 2);
    }
}

}  // namespace
