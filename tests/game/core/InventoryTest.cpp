// The saved inventory's counting rules and the item types' identity.
#include <gtest/gtest.h>

#include <limits>

#include "game/core/SavedData.h"

namespace {
using TU = SavedDataTU;
}

TEST(Inventory, RewardsAddAndCreateEntries) {
    SavedDataInventory inv;
    EXPECT_EQ(inv.GetCount(SavedDataTUType::CURRENCY), 0);
    EXPECT_EQ(inv.Count(), 0u);  // reading creates nothing
    inv.AddReward(SavedDataTUType::CURRENCY, 5);
    EXPECT_EQ(inv.GetCount(SavedDataTUType::CURRENCY), 5);
    // The unit form carries its own amount and lands on the same entry as the form with type and
    // count: 5 + 5 = 10.
    inv.AddReward(TU(SavedDataTUType::CURRENCY, 5));
    EXPECT_EQ(inv.GetCount(SavedDataTUType::CURRENCY), 10);
    inv.AddReward(SavedDataTUType::CURRENCY, -15);  // nothing clamps at 0
    EXPECT_EQ(inv.GetCount(SavedDataTUType::CURRENCY), -5);
    SavedDataTUList list;
    // The first unit names its category and an empty identifier, which equals
    // SavedDataTUType::CURRENCY, so it joins the existing entry: -5 + 3 = -2. LEVEL_IDX has no
    // entry yet and gets one holding 1.
    list.content = {TU(SavedDataTUCategory::CURRENCY, "", 3), TU(SavedDataTUType::LEVEL_IDX, 1)};
    inv.AddRewards(list);
    EXPECT_EQ(inv.GetCount(SavedDataTUType::CURRENCY), -2);
    EXPECT_EQ(inv.GetCount(SavedDataTUType::LEVEL_IDX), 1);
}

TEST(Inventory, SetCountOfZeroCreatesAnEntry) {
    SavedDataInventory inv;
    // GetCount answers 0 both for a stored zero and for a missing entry, so only Count and
    // ContainsKey can tell the two apart.
    inv.SetCount(SavedDataTUType::BEST_SCORE_DEFAULT, 0);
    EXPECT_EQ(inv.Count(), 1u);
    EXPECT_TRUE(inv.ContainsKey(SavedDataTUType::BEST_SCORE_DEFAULT));
    inv.SetCount(SavedDataTUType::BEST_SCORE_DEFAULT, 12);
    EXPECT_EQ(inv.GetCount(SavedDataTUType::BEST_SCORE_DEFAULT), 12);
}

// When hasEntry is false, owned is not stored at all. has and paid are the expected answers of
// HasCost and PayCost, and left is the count after the payment.
struct CostCase {
    const char* name;
    bool hasEntry;
    std::int64_t owned;
    std::int64_t cost;
    bool has;
    bool paid;
    std::int64_t left;
};

class InventoryCost : public ::testing::TestWithParam<CostCase> {};

TEST_P(InventoryCost, HasAndPayCost) {
    const CostCase& c = GetParam();
    SavedDataInventory inv;
    if (c.hasEntry) inv.SetCount(SavedDataTUType::CURRENCY, c.owned);
    // The cost is narrowed to 32 bits here, so a cost in the table must fit std::int32_t.
    TU unit(SavedDataTUType::CURRENCY, static_cast<std::int32_t>(c.cost));
    EXPECT_EQ(inv.HasCost(unit), c.has);
    EXPECT_EQ(inv.PayCost(unit), c.paid);
    EXPECT_EQ(inv.GetCount(SavedDataTUType::CURRENCY), c.left);
    // Paying neither creates nor removes an entry: a zero cost without one succeeds and leaves
    // none, and paying 30 out of 30 keeps the entry at 0.
    EXPECT_EQ(inv.ContainsKey(SavedDataTUType::CURRENCY), c.hasEntry);
}

// The rows lie on both sides of the limit: 20 against 30 is refused and stays 20, 50 leaves 20,
// and exactly 30 is enough. Each name becomes part of a test's name, so it must be unique and hold
// no spaces.
INSTANTIATE_TEST_SUITE_P(Cases, InventoryCost,
                         ::testing::Values(CostCase{"ZeroCostWithoutEntry", false, 0, 0, true, true, 0},
                                           CostCase{"CostWithoutEntry", false, 0, 1, false, false, 0},
                                           CostCase{"NotEnough", true, 20, 30, false, false, 20},
                                           CostCase{"Enough", true, 50, 30, true, true, 20},
                                           CostCase{"Exactly", true, 30, 30, true, true, 0}),
                         [](const auto& p) { return std::string(p.param.name); });

// Counts are 64-bit two's complement: sums past the range wrap around (never undefined).
TEST(Inventory, CountsWrapAtThe64BitLimits) {
    constexpr std::int64_t MAX = std::numeric_limits<std::int64_t>::max();
    constexpr std::int64_t MIN = std::numeric_limits<std::int64_t>::lowest();
    struct Case {
        const char* name;
        std::int64_t owned;
        std::int64_t added;
        std::int64_t expected;
    };
    // MAX + MAX is 2^64 - 2, which is -2 once reduced modulo 2^64.
    const Case cases[] = {
        {"RewardPastTheTop", MAX, 1, MIN},
        {"RewardFarPastTheTop", MAX, MAX, -2},
        {"NegativeRewardPastTheBottom", MIN, -1, MAX},
    };
    for (const Case& c : cases) {
        SavedDataInventory inv;
        inv.SetCount(SavedDataTUType::CURRENCY, c.owned);
        inv.AddReward(SavedDataTUType::CURRENCY, c.added);
        EXPECT_EQ(inv.GetCount(SavedDataTUType::CURRENCY), c.expected) << c.name;
    }
    SavedDataInventory inv;  // a negative cost is paid by adding, and wraps the same way
    inv.SetCount(SavedDataTUType::CURRENCY, MAX);
    // MAX - (-1) is one past the top and becomes MIN.
    EXPECT_TRUE(inv.PayCost(TU(SavedDataTUType::CURRENCY, -1)));
    EXPECT_EQ(inv.GetCount(SavedDataTUType::CURRENCY), MIN);
}

TEST(SavedDataTUType, EqualityFollowsCategoryAndIdentifier) {
    SavedDataTUType built(SavedDataTUCategory::CURRENCY, "");
    EXPECT_EQ(built, SavedDataTUType::CURRENCY);
    EXPECT_EQ(built.Hash(), SavedDataTUType::CURRENCY.Hash());
    EXPECT_NE(SavedDataTUType(SavedDataTUCategory::CURRENCY, "gems"), SavedDataTUType::CURRENCY);
    // In memory a null identifier and an empty one make different keys, while two null ones are
    // equal.
    EXPECT_NE(SavedDataTUType(SavedDataTUCategory::CURRENCY, std::nullopt), SavedDataTUType::CURRENCY);
    EXPECT_EQ(SavedDataTUType(SavedDataTUCategory::CURRENCY, std::nullopt),
              SavedDataTUType(SavedDataTUCategory::CURRENCY, std::nullopt));
    EXPECT_EQ(SavedDataTUType::LEVEL_IDX.type, SavedDataTUCategory::PLAYER_LEVEL);

    // A key built separately reaches the constant's entry because lookup goes by equality; "gems"
    // gets an entry of its own, hence two.
    SavedDataInventory inv;
    inv.AddReward(built, 4);
    inv.AddReward(SavedDataTUType(SavedDataTUCategory::CURRENCY, "gems"), 9);
    EXPECT_EQ(inv.GetCount(SavedDataTUType::CURRENCY), 4);
    EXPECT_EQ(inv.Count(), 2u);
}
