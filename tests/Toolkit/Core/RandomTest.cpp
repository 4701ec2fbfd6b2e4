// The random generator and the helpers built on it: exact reproducible sequences, the ranges of
// the three draws, how many draws each helper makes, the weighted pool draw and the shuffle.
#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cstdint>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "Toolkit/RandomExtensions.h"
#include "Toolkit/RandomGenerator.h"
#include "Toolkit/RandomPoolUtils.h"
#include "Toolkit/RandomShuffle.h"
#include "support/AllocationCounter.h"
#include "engine/core/Log.h"

namespace {

using ORV::UvelToolkit::RandomExtensions;
using ORV::UvelToolkit::RandomGenerator;
using ORV::UvelToolkit::RandomPoolElement;
using ORV::UvelToolkit::RandomPoolUtils;
using ORV::UvelToolkit::RandomState;

// A generator whose next step yields `s1`-determined output: the second state word alone fixes
// the first output (0xCD00.. gives a unit draw of exactly 0.5, 0x66B0.. the one just below).
RandomGenerator Crafted(std::uint64_t s1) {
    // Builds a saved state by hand: byte 0 is the format mark, the first state word starts at byte
    // 1 and the second at byte 9.
    std::vector<std::uint8_t> bytes(RandomGenerator::STATE_BYTES, 0);
    bytes[0] = 1;
    bytes[1] = 0x5A;  // s0 non-zero
    // Writes the word low byte first. For 0xCD00000000000000 the last step, a shift by 56, puts
    // 0xCD into byte 16 and the other seven bytes stay zero.
    for (int i = 0; i < 8; ++i) bytes[9 + i] = static_cast<std::uint8_t>(s1 >> (8 * i));
    auto g = RandomExtensions::Restore(RandomState(bytes));
    EXPECT_TRUE(g.has_value());
    // Restore must have succeeded for this to be valid. The check above cannot be an ASSERT,
    // because the function returns a value.
    return *g;
}

// Reference values computed outside this code base from the published algorithm: a changed
// sequence would silently change every generated level.
TEST(RandomGenerator, SeedsGiveTheReferenceSequence) {
    struct Case {
        std::int32_t seed;
        std::int32_t first[4];
    };
    // The seeds include zero, a negative one and both ends of the 32-bit range, where a careless
    // conversion of the seed would change the sequence.
    const Case cases[] = {
        {0, {1291202459, 1605832636, 221233742, 894618232}},
        {1, {1509513142, 1117629131, 1232882603, 840371773}},
        {-1, {720501016, 663431438, 1131692878, 131322908}},
        {INT_MAX, {566150838, 1184613431, 533676413, 1381188471}},
        {INT_MIN, {1359456965, 1612667477, 15935332, 865642370}},
        {12345, {1597315867, 279270659, 2068745071, 103809606}},
    };
    for (const Case& c : cases) {
        RandomGenerator g(c.seed);
        for (std::int32_t expected : c.first) EXPECT_EQ(g.NextInt(), expected) << "seed " << c.seed;
    }
    // Unit draws are pinned separately, since their conversion to a double could change while the
    // integer sequence stays the same.
    RandomGenerator u(42);
    EXPECT_DOUBLE_EQ(u.NextUnit(), 0.08386297105988216);
    EXPECT_DOUBLE_EQ(u.NextUnit(), 0.3789802506626686);
}

TEST(RandomGenerator, SameSeedSameMixedSequence) {
    for (std::int32_t seed : {7, -7, 0}) {
        RandomGenerator a(seed), b(seed);
        // The three kinds of draw are interleaved, so a kind that advanced the two generators
        // differently would upset the draws after it.
        for (int i = 0; i < 50; ++i) {
            ASSERT_EQ(a.NextInt(), b.NextInt());
            ASSERT_EQ(a.NextRange(-10, 10), b.NextRange(-10, 10));
            ASSERT_EQ(a.NextUnit(), b.NextUnit());
        }
    }
}

TEST(RandomGenerator, DrawsStayInTheirRanges) {
    struct Range {
        std::int32_t a, b;
    };
    // The upper bound is excluded, so {0, 1} can yield just 0. The pairs at the ends of the type
    // would expose an overflow in computing the width.
    const Range ranges[] = {{0, 1}, {0, 4}, {-3, 3}, {100, 103}, {INT_MIN, INT_MAX}, {INT_MAX - 1, INT_MAX}, {INT_MIN, INT_MIN + 2}};
    RandomGenerator g(99);
    for (const Range& r : ranges) {
        std::set<std::int32_t> seen;
        // Enough draws for a range of at most six values to show each of them. The seed is fixed,
        // so the outcome is the same in every run.
        for (int i = 0; i < 2000; ++i) {
            const std::int32_t n = g.NextRange(r.a, r.b);
            ASSERT_GE(n, r.a);
            ASSERT_LT(n, r.b);
            seen.insert(n);
        }
        // Small ranges are covered completely (an off-by-one would leave an end out).
        const std::int64_t width = static_cast<std::int64_t>(r.b) - r.a;
        // The width is held in 64 bits because INT_MAX - INT_MIN is 4294967295, too large for 32.
        // That range is left out of the coverage check, as 2000 draws could not fill it.
        if (width <= 8) {
            EXPECT_EQ(static_cast<std::int64_t>(seen.size()), width) << r.a << ".." << r.b;
        }
    }
    for (int i = 0; i < 10000; ++i) {
        const std::int32_t n = g.NextInt();
        ASSERT_GE(n, 0);
        // The integer draw includes its upper bound, unlike the unit draw below, which never
        // reaches 1.
        ASSERT_LE(n, RandomGenerator::INT_DRAW_MAX);
        const double u = g.NextUnit();
        ASSERT_GE(u, 0.0);
        ASSERT_LT(u, 1.0);
    }
}

TEST(RandomGenerator, EmptyOrReversedRangeYieldsItsLowBoundAndStillDraws) {
    for (auto [a, b] : {std::pair{5, 5}, std::pair{9, 2}}) {
        RandomGenerator g(3), twin(3);
        EXPECT_EQ(g.NextRange(a, b), a);
        // The twin makes one draw of its own. If the next values then agree, the degenerate range
        // cost exactly one draw, so a caller's sequence does not depend on whether its range was
        // empty.
        twin.NextInt();
        EXPECT_EQ(g.NextInt(), twin.NextInt());
    }
}

TEST(RandomGenerator, ClockSeededGeneratorsDifferUnlessTheSourceIsSeeded) {
    // The seed source is shared by the whole process, so the test selects the clock explicitly and
    // does not rely on what ran before.
    RandomGenerator::UseClockSource();
    RandomGenerator x = RandomGenerator::FromClock(), y = RandomGenerator::FromClock();
    EXPECT_NE(x.NextInt(), y.NextInt());

    auto run = [] {
        std::vector<std::int32_t> out;
        // Takes one draw from each of three new generators, so the result reflects the chain of
        // seeds and not one generator's sequence.
        for (int i = 0; i < 3; ++i) out.push_back(RandomGenerator::FromClock().NextInt());
        return out;
    };
    RandomGenerator::SeedClockSource(2024);
    const auto first = run();
    RandomGenerator::SeedClockSource(2024);
    EXPECT_EQ(run(), first);
    EXPECT_NE(first[0], first[1]);  // still one seed per generator
    // Goes back to the clock, or later tests would silently run from the seeded chain.
    RandomGenerator::UseClockSource();
}

TEST(RandomExtensions, SaveAndRestoreContinueWithTheSameDraws) {
    RandomGenerator g(555);
    // Moves the generator away from its starting point, so a restore that merely reseeded would be
    // noticed.
    for (int i = 0; i < 7; ++i) g.NextUnit();
    const RandomState state = RandomExtensions::Save(g);
    auto restored = RandomExtensions::Restore(state);
    ASSERT_TRUE(restored.has_value());
    std::vector<std::int32_t> fromOriginal, fromCopy;
    // The original is drawn to the end before the copy starts; if the two shared state, the copy
    // would continue after the original's twentieth draw.
    for (int i = 0; i < 20; ++i) fromOriginal.push_back(g.NextRange(0, 1000));
    for (int i = 0; i < 20; ++i) fromCopy.push_back(restored->NextRange(0, 1000));
    EXPECT_EQ(fromOriginal, fromCopy);
    // The two are independent: restoring again still starts at the saved point.
    auto again = RandomExtensions::Restore(state);
    EXPECT_EQ(again->NextRange(0, 1000), fromOriginal[0]);
}

TEST(RandomExtensions, RestoreRejectsBytesThatAreNoState) {
    // A genuine state is the starting point, so the variants made from it fail for the one thing
    // changed in them.
    std::vector<std::uint8_t> good = RandomExtensions::Save(RandomGenerator(1)).State();
    std::vector<std::uint8_t> wrongFormat = good;
    wrongFormat[0] = 9;
    std::vector<std::uint8_t> allZero(RandomGenerator::STATE_BYTES, 0);
    // The format mark is put right again, so what gets this state rejected is that its words are
    // zero.
    allZero[0] = good[0];
    // Covers no bytes at all, far too few, an unknown format, zero state words and a state one
    // byte short.
    const std::vector<std::vector<std::uint8_t>> bad = {{}, {1, 2, 3}, wrongFormat, allZero,
                                                        std::vector<std::uint8_t>(good.begin(), good.end() - 1)};
    for (const auto& bytes : bad) {
        std::string error;
        EXPECT_FALSE(RandomExtensions::Restore(RandomState(bytes), &error).has_value());
        // A rejection must come with a reason in the optional error string, not just an empty
        // result.
        EXPECT_FALSE(error.empty());
    }
}

TEST(RandomExtensions, BoolIsTrueFromAUnitDrawOfExactlyOneHalf) {
    RandomGenerator half = Crafted(0xCD00000000000000ull);
    RandomGenerator below = Crafted(0x66B05B05B05B05B0ull);
    // A third generator confirms the value of the draw, because checking it on `half` would use up
    // the very draw that Bool is meant to see.
    RandomGenerator probe = Crafted(0xCD00000000000000ull);
    ASSERT_EQ(probe.NextUnit(), 0.5);
    EXPECT_TRUE(RandomExtensions::Bool(half));
    EXPECT_FALSE(RandomExtensions::Bool(below));
}

// Whether a helper made a draw: compare the generator's next draw with an untouched twin's.
bool ConsumedOneIntDraw(RandomGenerator& used, std::int32_t seed) {
    // The seed must be the one `used` was created from, and `used` must not have drawn before the
    // helper under test. The comparison itself advances `used` by one.
    RandomGenerator twin(seed);
    twin.NextInt();
    return used.NextInt() == twin.NextInt();
}
bool ConsumedNothing(RandomGenerator& used, std::int32_t seed) {
    // The untouched twin is still at its first draw, so equality means that `used` is too.
    RandomGenerator twin(seed);
    return used.NextInt() == twin.NextInt();
}

TEST(RandomExtensions, IntegerMinMaxBoundsAndDraws) {
    struct Case {
        int n1, n2, lo, hi;
        bool draws;
    };
    // Both bounds are included and may come in either order: 7 and 3 give 3 to 7. Equal bounds
    // leave nothing to choose, so no draw is made and the sequence does not move.
    const Case cases[] = {
        {5, 5, 5, 5, false},       {7, 3, 3, 7, true},          {3, 7, 3, 7, true},
        {-2, 2, -2, 2, true},      {0, 0, 0, 0, false},         {INT_MIN, INT_MAX, INT_MIN, INT_MAX, true},
    };
    for (const Case& c : cases) {
        std::set<int> seen;
        for (std::int32_t seed = 0; seed < 300; ++seed) {
            RandomGenerator g(seed);
            const int n = RandomExtensions::MinMax(g, c.n1, c.n2);
            ASSERT_GE(n, c.lo);
            ASSERT_LE(n, c.hi);
            seen.insert(n);
            // Comes last in the loop, because the check draws from `g` itself.
            ASSERT_TRUE(c.draws ? ConsumedOneIntDraw(g, seed) : ConsumedNothing(g, seed)) << c.n1 << "," << c.n2;
        }
        // Counted in 64 bits, since the full int range holds 4294967296 values.
        const long long width = c.hi - static_cast<long long>(c.lo) + 1;
        if (width <= 9) {
            EXPECT_EQ(static_cast<long long>(seen.size()), width) << c.n1 << "," << c.n2;
        }
    }
    // min + (r mod span): the draw itself decides the value.
    RandomGenerator g(8), twin(8);
    // The span is 19 - 10 + 1 = 10, so the last decimal digit of the draw is added to 10: a draw
    // ending in 7 gives 17.
    EXPECT_EQ(RandomExtensions::MinMax(g, 10, 19), 10 + twin.NextInt() % 10);
}

TEST(RandomExtensions, ListIndexIsMinMaxFromZero) {
    RandomGenerator one(4);
    EXPECT_EQ(RandomExtensions::ListIndex(one, 1), 0);
    // A list of one entry means bounds 0 and 0, the case of equal bounds that makes no draw.
    EXPECT_TRUE(ConsumedNothing(one, 4));

    std::set<int> seen;
    const std::vector<char> four = {'a', 'b', 'c', 'd'};
    for (std::int32_t seed = 0; seed < 200; ++seed) {
        // Three generators with the same seed, one for each call, so that each call sees the same
        // first draw and the results can be compared.
        RandomGenerator g(seed), twin(seed), third(seed);
        const int i = RandomExtensions::ListIndex(g, four);
        EXPECT_EQ(i, RandomExtensions::MinMax(twin, 0, 3));
        EXPECT_EQ(RandomExtensions::ListElem(third, four), four[static_cast<size_t>(i)]);
        seen.insert(i);
    }
    EXPECT_EQ(seen, (std::set<int>{0, 1, 2, 3}));
}

TEST(RandomExtensions, ListElemOfAnEmptyListReportsAndYieldsTheDefault) {
    RandomGenerator g(6);
    engine::LogCapture log;
    const std::vector<std::string> empty;
    EXPECT_EQ(RandomExtensions::ListElem(g, empty), "");
    EXPECT_EQ(log.Count(engine::LogLevel::ERROR), 1);
    // An empty list therefore costs a draw, although a list with one entry does not: the bounds 0
    // and -1 differ, 0 and 0 do not.
    EXPECT_TRUE(ConsumedOneIntDraw(g, 6));  // the index draw of MinMax(0, -1) was made
}

TEST(RandomExtensions, RealMinMaxAlwaysDrawsOnceAndKeepsBoundOrder) {
    struct Case {
        float min, max;
    };
    // Reversed bounds are not swapped but run downwards: for 10 and 2, a unit draw of 0.25 gives
    // 10 + (2 - 10) * 0.25 = 8.
    const Case cases[] = {{0.f, 1.f}, {-5.f, 5.f}, {10.f, 2.f}, {3.f, 3.f}};
    for (const Case& c : cases) {
        for (std::int32_t seed = 0; seed < 100; ++seed) {
            RandomGenerator g(seed), twin(seed);
            const float x = RandomExtensions::MinMax(g, c.min, c.max);
            const double u = twin.NextUnit();
            // The formula is worked out in double and narrowed at the end. The comparison is
            // exact, so doing the arithmetic in float could fail it.
            EXPECT_EQ(x, static_cast<float>(static_cast<double>(c.min) + (static_cast<double>(c.max) - c.min) * u));
            EXPECT_GE(x, std::min(c.min, c.max));
            // The upper bound is allowed although the unit draw stays below 1, because narrowing
            // to float can round up to it.
            EXPECT_LE(x, std::max(c.min, c.max));
            EXPECT_EQ(g.NextInt(), twin.NextInt());  // exactly one draw, equal bounds included
        }
    }
}

// ---- weighted pools ---------------------------------------------------------------------

struct DifficultyRow : RandomPoolElement<int> {};

// The rows are of a type derived from RandomPoolElement, so the draw is exercised with a project's
// own row type and not just the base.
std::vector<DifficultyRow> Pool(std::initializer_list<std::pair<int, int>> rows) {
    std::vector<DifficultyRow> out;
    for (auto [element, weight] : rows) {
        DifficultyRow r;
        r.element = element;
        r.weight = weight;
        out.push_back(r);
    }
    return out;
}

// For each value `a` of the pool's one range draw, the row that wins. Seeds are searched until
// every value of `a` has been met, so each line of the table is really exercised.
TEST(RandomPoolUtils, DrawMapsEachRangeValueToItsRow) {
    struct Case {
        const char* name;
        std::vector<DifficultyRow> pool;
        std::vector<int> winnerFor;  // index a -> element drawn
    };
    // The table agrees with taking the first row of positive weight at which the running sum
    // reaches `a`. For weights 3 and 1, `a` runs from 0 to 4: the first row's sum of 3 covers 0 to
    // 3 and the second's sum of 4 covers the rest. With -1, 2 and 1 the total is 2, which the
    // middle row alone already covers.
    const Case cases[] = {
        {"weights 3 and 1", Pool({{10, 3}, {20, 1}}), {10, 10, 10, 10, 20}},
        {"weights 0 and 2", Pool({{10, 0}, {20, 2}}), {20, 20, 20}},
        {"negative weight counts in the total only", Pool({{10, -1}, {20, 2}, {30, 1}}), {20, 20, 20}},
        {"single row", Pool({{7, 2}}), {7, 7, 7}},
    };
    for (const Case& c : cases) {
        std::int32_t total = 0;
        for (auto& r : c.pool) total += r.weight;
        // Guards the table itself: `a` can take total + 1 values, and a shorter list would be read
        // past its end below.
        ASSERT_EQ(static_cast<size_t>(total + 1), c.winnerFor.size()) << c.name;
        std::set<std::int32_t> met;
        // Stops as soon as each value of `a` has been met; the limit of 1000 keeps a value that
        // never turns up from looping forever.
        for (std::int32_t seed = 0; seed < 1000 && met.size() < c.winnerFor.size(); ++seed) {
            RandomGenerator g(seed), twin(seed);
            // The twin makes the same range draw as the pool helper is expected to make, which
            // reveals the `a` that the helper will see.
            const std::int32_t a = twin.NextRange(0, total + 1);
            met.insert(a);
            EXPECT_EQ(RandomPoolUtils::DrawElementFromPool(g, c.pool), c.winnerFor[static_cast<size_t>(a)])
                << c.name << ", a = " << a;
            EXPECT_EQ(g.NextInt(), twin.NextInt()) << c.name;  // one draw, no more
        }
        // Fails if the seeds ran out before the whole table was exercised.
        EXPECT_EQ(met.size(), c.winnerFor.size()) << c.name;
    }
}

TEST(RandomPoolUtils, NothingToDrawStillConsumesOneDrawAndGivesTheDefault) {
    // An empty pool and one whose weights are zero both have a total of 0, and both give the
    // default element although the second one has rows.
    const std::vector<std::vector<DifficultyRow>> pools = {{}, Pool({{5, 0}, {6, 0}})};
    for (const auto& pool : pools) {
        for (std::int32_t seed = 0; seed < 20; ++seed) {
            RandomGenerator g(seed), twin(seed);
            EXPECT_EQ(RandomPoolUtils::DrawElementFromPool(g, pool), 0);
            // The range for a total of 0 has a single value, yet drawing from it still advances
            // the generator. The twin copies that step.
            twin.NextRange(0, 1);
            EXPECT_EQ(g.NextInt(), twin.NextInt());
        }
    }
}

TEST(RandomPoolUtils, NullRowsAreSkippedAndReferenceElementsDefaultToNull) {
    auto heavy = std::make_unique<RandomPoolElement<const char*>>();
    heavy->element = "oak";
    heavy->weight = 4;
    // Plain pointers are stored here, so `heavy` must outlive the list. Null rows stand before and
    // after it, so the skipping is tested at both ends.
    const std::vector<RandomPoolElement<const char*>*> rows = {nullptr, heavy.get(), nullptr};
    for (std::int32_t seed = 0; seed < 50; ++seed) {
        RandomGenerator g(seed);
        EXPECT_STREQ(RandomPoolUtils::DrawElementFromPool(g, rows), "oak");
    }
    // With nothing but a null row the pool counts as empty, and the default of a pointer element
    // is null.
    const std::vector<RandomPoolElement<const char*>*> none = {nullptr};
    RandomGenerator g(1);
    EXPECT_EQ(RandomPoolUtils::DrawElementFromPool(g, none), nullptr);
}

// ---- shuffle ------------------------------------------------------------------------------

TEST(Shuffle, YieldsAPermutation) {
    // Both sides of the inline index array's size.
    for (int n : {0, 1, 2, 5, 63, 64, 65, 200}) {
        std::vector<int> list(static_cast<size_t>(n));
        // Distinct values in ascending order: the sorted result can be compared with the list
        // directly, and a repeated or missing index would show.
        for (int i = 0; i < n; ++i) list[static_cast<size_t>(i)] = i * 3;
        std::vector<int> seen;
        for (int v : MyExtensions::Shuffle(list)) seen.push_back(v);
        std::vector<int> sorted = seen;
        std::sort(sorted.begin(), sorted.end());
        EXPECT_EQ(sorted, list) << "n = " << n;
    }
}

TEST(RandomGenerator, TheGlobalGeneratorFollowsTheRunSeedWithoutShiftingTheClockChain) {
    auto globalDraws = [] {
        std::vector<std::int32_t> out;
        for (int i = 0; i < 3; ++i) out.push_back(RandomGenerator::Global().NextInt());
        return out;
    };
    RandomGenerator::SeedClockSource(2024);
    // Records the first seed's draw from the chain; reseeding on the next line rewinds the chain,
    // so the same seed is due again.
    const std::int32_t clockFirst = RandomGenerator::FromClock().NextInt();
    RandomGenerator::SeedClockSource(2024);
    const auto first = globalDraws();
    // Drawing from the global generator took no seed from the chain the clock source hands out.
    EXPECT_EQ(RandomGenerator::FromClock().NextInt(), clockFirst);
    RandomGenerator::SeedClockSource(2024);
    // Seeding the clock source also restarts the global generator, which is why the same three
    // draws come back.
    EXPECT_EQ(globalDraws(), first);
    RandomGenerator::SeedClockSource(2025);
    // A different run seed must reach the global generator too, or all runs would share one
    // sequence.
    EXPECT_NE(globalDraws(), first);
    RandomGenerator::UseClockSource();
}

TEST(Shuffle, EveryEnumerationStartsAfreshWithItsOwnOrder) {
    std::vector<int> list(30);
    for (int i = 0; i < 30; ++i) list[static_cast<size_t>(i)] = i;
    auto sequence = MyExtensions::Shuffle(list);
    // Each call walks the same sequence object from its beginning, which is where a new order is
    // expected to be chosen.
    auto collect = [&] {
        std::vector<int> out;
        for (int v : sequence) out.push_back(v);
        return out;
    };
    RandomGenerator::SeedClockSource(77);
    const auto first = collect();
    const auto second = collect();
    // Both walks belong to one seeded run but take different seeds from the chain, so their orders
    // differ.
    EXPECT_NE(first, second);
    EXPECT_NE(first, list);
    // Rewinds the chain, so the next walk gets the seed of the first one and not that of a third.
    RandomGenerator::SeedClockSource(77);
    EXPECT_EQ(collect(), first);  // reproducible once the run's seed fixes the clock source
    RandomGenerator::UseClockSource();
}

TEST(Shuffle, AShortListIsEnumeratedWithoutAllocating) {
    // A frame that respawns pickups shuffles them; a steady frame allocates nothing.
    const std::vector<int> shortList(ShuffledSequence<std::vector<int>>::INLINE_INDEXES, 7);
    const std::vector<int> longList(ShuffledSequence<std::vector<int>>::INLINE_INDEXES + 1, 7);
    struct Case {
        const std::vector<int>* list;
        bool allocates;
    };
    for (const Case& c : {Case{&shortList, false}, Case{&longList, true}}) {
        int sum = 0;
        // Created after the lists, so their own memory is not counted. The loop avoids gtest
        // checks, whose work could allocate as well.
        tr::AllocationCounter count;
        for (int v : MyExtensions::Shuffle(*c.list)) sum += v;
        EXPECT_EQ(count.Count() > 0, c.allocates) << c.list->size() << " elements";
        // With equal elements of 7, this sum shows that the walk yielded as many elements as the
        // list holds.
        EXPECT_EQ(sum, 7 * static_cast<int>(c.list->size()));
    }
}

TEST(Shuffle, EndsEarlyWhenTheListShrinksMeanwhile) {
    std::vector<int> list = {1, 2, 3, 4, 5, 6};
    int yielded = 0;
    for (int v : MyExtensions::Shuffle(list)) {
        (void)v;
        // After two elements the list drops from six to three, so indexes 3 to 5 still waiting in
        // the shuffled order no longer exist and must not be read.
        if (++yielded == 2) list.resize(3);
        // Ends the test if the walk runs on past the original length.
        ASSERT_LE(yielded, 6);
    }
    EXPECT_GE(yielded, 2);
    // A walk that ignored the shrinking would go on to six; the new size of three is the most
    // allowed here.
    EXPECT_LE(yielded, 3);
}

}  // namespace
