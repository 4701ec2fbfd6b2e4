// Position generators: the layout formulas of each generator, the wrappers (jitter, cache, reset
// timer, forced count), Poisson-disk spacing and the pyramidal stairs walk.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>

#include "engine/core/Log.h"
#include "engine/core/Scene.h"
#include "game/levels/CachedPositionsDef.h"
#include "game/levels/PoissonDisk.h"
#include "game/levels/PositionsForceCount.h"
#include "game/levels/PositionsGrid.h"
#include "game/levels/PositionsLineBehind.h"
#include "game/levels/PositionsPoisson.h"
#include "game/levels/PositionsPyramidalStairs.h"
#include "game/levels/PositionsRandomCircle.h"
#include "game/levels/PositionsSpiral.h"
#include "game/levels/RandomizedPositions.h"
#include "game/levels/ResetPositionsTimer.h"

using namespace engine;
using ORV::UvelToolkit::RandomGenerator;

namespace {

// Positions that come from sines and cosines miss exact values such as 0 by a rounding error, so
// comparisons allow this much.
constexpr float EPS = 1e-4f;

void ExpectNear(const Vector3& got, const Vector3& expected, const std::string& what) {
    EXPECT_NEAR(got.x, expected.x, EPS) << what;
    EXPECT_NEAR(got.y, expected.y, EPS) << what;
    EXPECT_NEAR(got.z, expected.z, EPS) << what;
}

/// A source that answers index i with (i, 0, 0) and records what it was asked.
class RecordingPositions : public PositionsDef {
public:
    // Keeps order and repeats, which lets the cache tests tell a fresh request to the source from
    // an answer served out of the cache.
    std::vector<int> asked;
    Vector3 GetLocalPositionIndex(int index) override {
        asked.push_back(index);
        return {static_cast<float>(index), 0.f, 0.f};
    }
    // Unbounded, so a finite count seen in a test comes from the wrapper and not from this source.
    int GetMaxCount() override { return UNBOUNDED; }
};

/// Generators live on detached objects: they need no scene.
template <class T>
struct Detached {
    // Must outlive the component created on it, which is why the generator and its object are kept
    // together here.
    SceneObject object{"Generator"};
    T* operator->() { return get(); }
    T* get() {
        // Created on first access and then reused, so the fields a test sets and the positions it
        // asks for belong to the same component.
        if (!component) component = object.AddComponent<T>();
        return component;
    }
    T* component = nullptr;
};

}  // namespace

TEST(PositionsGrid, CentresAGridOnTheOriginWithZFastest) {
    struct Case {
        int xCount, zCount;
        float spacing;
        int index;
        Vector3 expected;
    };
    // For 2 x 3, index 5 splits into x 1 and z 2. Centring subtracts half of count minus one, 0.5
    // and 1, which gives (0.5, 0, 1). With 1 x 4 and spacing 0.5, index 3 gives (3 - 1.5) * 0.5 =
    // 0.75 on z.
    const Case cases[] = {
        {2, 3, 1.f, 0, {-0.5f, 0.f, -1.f}}, {2, 3, 1.f, 1, {-0.5f, 0.f, 0.f}}, {2, 3, 1.f, 2, {-0.5f, 0.f, 1.f}},
        {2, 3, 1.f, 3, {0.5f, 0.f, -1.f}},  {2, 3, 1.f, 5, {0.5f, 0.f, 1.f}},  {3, 1, 2.f, 0, {-2.f, 0.f, 0.f}},
        {3, 1, 2.f, 2, {2.f, 0.f, 0.f}},    {1, 4, 0.5f, 3, {0.f, 0.f, 0.75f}},
    };
    for (const Case& c : cases) {
        Detached<PositionsGrid> g;
        g->xCount = c.xCount;
        g->zCount = c.zCount;
        g->spacing = c.spacing;
        ExpectNear(g->GetLocalPositionIndex(c.index), c.expected,
                   "grid " + std::to_string(c.xCount) + "x" + std::to_string(c.zCount) + " index " + std::to_string(c.index));
        EXPECT_EQ(g->GetMaxCount(), c.xCount * c.zCount);
    }
    // Counts past 32 bits are held at the limit, never wrapped into one that looks sane (70000 x
    // 70000 wraps to 605032704).
    const std::pair<int, int> huge[] = {{70000, 70000}, {2147483647, 2}, {65536, 65536}};
    // The other two pairs cover different wraps: in 32 bits 2147483647 x 2 would become -2, and
    // 65536 x 65536 would become 0.
    for (const auto& [x, z] : huge) {
        Detached<PositionsGrid> g;
        g->xCount = x;
        g->zCount = z;
        EXPECT_EQ(g->GetMaxCount(), 2147483647) << x << " x " << z;
    }
    // No rows: nothing to place, and asking anyway gives the origin rather than a crash.
    Detached<PositionsGrid> empty;
    // Splitting an index into x and z with this count would divide by zero, so the generator has
    // to handle it before the arithmetic.
    empty->zCount = 0;
    EXPECT_EQ(empty->GetMaxCount(), 0);
    ExpectNear(empty->GetLocalPositionIndex(3), Vector3(0.f), "zCount 0");
}

TEST(PositionsLineBehind, FillsRowsFromTheCentreOutwards) {
    struct Case {
        int xCount;
        float spacing;
        int index;
        float x, y;
    };
    // An odd count starts on the centre and then alternates left and right: 0, -2, 2 for three at
    // spacing 2. An even count has no middle place, so it starts half a spacing to the right: 0.5,
    // -0.5, 1.5, -1.5. Each full row moves y down by one spacing, so with one column at spacing 3,
    // index 2 lands at y -6.
    const Case cases[] = {
        {3, 2.f, 0, 0.f, 0.f},   {3, 2.f, 1, -2.f, 0.f},  {3, 2.f, 2, 2.f, 0.f},   {3, 2.f, 3, 0.f, -2.f},
        {3, 2.f, 4, -2.f, -2.f}, {4, 1.f, 0, 0.5f, 0.f},  {4, 1.f, 1, -0.5f, 0.f}, {4, 1.f, 2, 1.5f, 0.f},
        {4, 1.f, 3, -1.5f, 0.f}, {4, 1.f, 4, 0.5f, -1.f}, {5, 1.f, 3, -2.f, 0.f},  {5, 1.f, 4, 2.f, 0.f},
        {1, 3.f, 2, 0.f, -6.f},
    };
    for (const Case& c : cases) {
        Detached<PositionsLineBehind> g;
        g->xCount = c.xCount;
        g->spacing = c.spacing;
        ExpectNear(g->GetLocalPositionIndex(c.index), Vector3(c.x, c.y, 0.f),
                   "xCount " + std::to_string(c.xCount) + " index " + std::to_string(c.index));
        EXPECT_EQ(g->GetMaxCount(), PositionsDef::UNBOUNDED);
    }
    Detached<PositionsLineBehind> empty;
    // A row of no places can hold nothing, and the index cannot be divided by it, so the origin is
    // expected.
    empty->xCount = 0;
    ExpectNear(empty->GetLocalPositionIndex(2), Vector3(0.f), "xCount 0");
}

TEST(PositionsSpiral, TurnsAndGrowsPerIndex) {
    struct Case {
        float minDistance, ratio, lost, perIndex;
        int index;
        Vector3 expected;
    };
    // The ratio is a fraction of a full turn per index, and the distance grows linearly. With
    // minimum 2, ratio 0.25 and growth 1, index 1 is a quarter turn at distance 3, so (0, 0, 3),
    // and index 2 is half a turn at distance 4, so (-4, 0, 0).
    const Case cases[] = {
        {1.f, 0.1f, 0.01f, 0.5f, 0, {1.f, 0.f, 0.f}},  // defaults at the start
        {2.f, 0.25f, 0.f, 1.f, 1, {0.f, 0.f, 3.f}},    {2.f, 0.25f, 0.f, 1.f, 2, {-4.f, 0.f, 0.f}},
        {2.f, 0.25f, 0.f, 1.f, 3, {0.f, 0.f, -5.f}},
        // A lost ratio of 0.5 halves every turn.
        {1.f, 0.5f, 0.5f, 0.f, 1, {0.f, 0.f, 1.f}},    {0.f, 0.5f, 0.5f, 2.f, 2, {-4.f, 0.f, 0.f}},
    };
    // Runs by index because the cases have no label; the number is what identifies a failing one.
    for (size_t k = 0; k < std::size(cases); ++k) {
        const Case& c = cases[k];
        Detached<PositionsSpiral> g;
        g->minDistance = c.minDistance;
        g->circleRatioPerIndex = c.ratio;
        g->circleRatioLostPerIndex = c.lost;
        g->distancePerIndex = c.perIndex;
        ExpectNear(g->GetLocalPositionIndex(c.index), c.expected, "case " + std::to_string(k));
        EXPECT_EQ(g->GetMaxCount(), PositionsDef::UNBOUNDED);
    }
}

TEST(PositionsRandomCircle, DistanceWrapsWithinTheSpanAndAnglesVary) {
    struct Case {
        Vector2 minMax;
        float gain;
        int index;
        float distance;
    };
    // The second number of the pair is a span added to the first, not an upper limit. With {2, 3}
    // and gain 1, index 1 gives 2 + 1 = 3, index 3 wraps back to 2 and index 4 gives 3 again.
    const Case cases[] = {
        {{2.f, 3.f}, 1.f, 0, 2.f}, {{2.f, 3.f}, 1.f, 1, 3.f}, {{2.f, 3.f}, 1.f, 3, 2.f},
        {{2.f, 3.f}, 1.f, 4, 3.f}, {{1.f, 0.f}, 5.f, 9, 1.f},  // a span of 0: no growth, no NaN
    };
    for (const Case& c : cases) {
        Detached<PositionsRandomCircle> g;
        g->minMaxDistance = c.minMax;
        g->distanceGain = c.gain;
        // The angle is random, so the same index is asked several times: distance and height must
        // hold for each angle drawn.
        for (int draw = 0; draw < 5; ++draw) {
            const Vector3 p = g->GetLocalPositionIndex(c.index);
            EXPECT_NEAR(glm::length(p), c.distance, EPS) << "index " << c.index;
            EXPECT_EQ(p.y, 0.f);
        }
    }
    Detached<PositionsRandomCircle> g;
    // At index 0 the distance stays at 5, so a difference between two results can only come from
    // the angle.
    g->minMaxDistance = {5.f, 1.f};
    const Vector3 first = g->GetLocalPositionIndex(0);
    bool differs = false;
    // Stops at the first differing position. Several tries are allowed because a single new angle
    // could land close to the first one.
    for (int i = 0; i < 20 && !differs; ++i) differs = glm::length(g->GetLocalPositionIndex(0) - first) > EPS;
    EXPECT_TRUE(differs) << "every call should draw a new angle";
}

TEST(RandomizedPositions, JittersTheSourceWithinTheOffsetEllipsoid) {
    SceneObject object("Jitter");
    auto* grid = object.AddComponent<PositionsGrid>();
    grid->xCount = 2;
    grid->zCount = 2;
    grid->spacing = 4.f;
    auto* jitter = object.AddComponent<RandomizedPositions>();
    jitter->source = grid;
    // An offset of 0 on y flattens the ellipsoid, so the height must stay exactly that of the
    // grid.
    jitter->maxRandomOffset = {1.f, 0.f, 2.f};
    EXPECT_EQ(jitter->GetMaxCount(), 4);
    bool moved = false;
    for (int i = 0; i < 4; ++i)
        for (int draw = 0; draw < 10; ++draw) {
            const Vector3 d = jitter->GetLocalPositionIndex(i) - grid->GetLocalPositionIndex(i);
            EXPECT_EQ(d.y, 0.f);
            // Each axis is scaled by its own maximum, 1 for x and 2 for z. An offset of (0.6, 0,
            // 1.6) gives 0.36 + 0.64 = 1, just on the edge, while the corner (1, 0, 2) of a box
            // would give 2 and fail.
            EXPECT_LE(d.x * d.x + (d.z / 2.f) * (d.z / 2.f), 1.f + EPS);
            // Needed because a jitter that never moves anything would pass the bound above.
            moved = moved || glm::length(d) > EPS;
        }
    EXPECT_TRUE(moved);

    // Without a source, or with a source that loops back: nothing to count, an error, no crash.
    jitter->source = nullptr;
    EXPECT_EQ(jitter->GetMaxCount(), 0);
    jitter->source = jitter;
    LogCapture log;
    EXPECT_EQ(jitter->GetMaxCount(), 0);
    // The loop is cut at once: one jitter of the origin, not one per pass round it.
    for (int draw = 0; draw < 50; ++draw) {
        const Vector3 p = jitter->GetLocalPositionIndex(0);
        // Offsets added up over several passes could leave the ellipsoid, so the same bound as
        // before shows that only one was applied.
        EXPECT_LE(p.x * p.x + (p.z / 2.f) * (p.z / 2.f), 1.f + EPS);
    }
    EXPECT_TRUE(log.Contains(LogLevel::ERROR, "leads back to itself"));
}

TEST(CachedPositionsDef, FillsOnDemandInIndexOrderAndResets) {
    SceneObject object("Cache");
    auto* source = object.AddComponent<RecordingPositions>();
    auto* cache = object.AddComponent<CachedPositionsDef>();
    cache->sourcePositions = source;
    // The count is the number of positions cached so far, so it starts at 0 although the source is
    // unbounded.
    EXPECT_EQ(cache->GetMaxCount(), 0);

    // Asking for index 4 first fills every index before it, because the cache is a list without
    // gaps.
    ExpectNear(cache->GetLocalPositionIndex(4), Vector3(4.f, 0.f, 0.f), "index 4");
    EXPECT_EQ(source->asked, (std::vector<int>{0, 1, 2, 3, 4}));
    EXPECT_EQ(cache->GetMaxCount(), 5);
    ExpectNear(cache->GetLocalPositionIndex(2), Vector3(2.f, 0.f, 0.f), "cached index 2");
    ExpectNear(cache->GetLocalPositionIndex(6), Vector3(6.f, 0.f, 0.f), "index 6");
    // Index 2 came from the cache, and index 6 made the cache request only the missing 5 and 6.
    EXPECT_EQ(source->asked, (std::vector<int>{0, 1, 2, 3, 4, 5, 6}));

    struct Case {
        int cached, reset, left;
    };
    // The reset index is the number of leading positions kept. Five cached and a reset from 3
    // leave 3, while a reset from beyond the end, as with 2 cached, changes nothing.
    const Case cases[] = {{2, 3, 2}, {5, 3, 3}, {3, 3, 3}, {5, 0, 0}, {0, 0, 0}};
    for (const Case& c : cases) {
        // Fills the list directly, so each case starts from a known size without going through the
        // source.
        cache->positions.assign(static_cast<size_t>(c.cached), Vector3(9.f));
        cache->ResetCache(c.reset);
        EXPECT_EQ(cache->GetMaxCount(), c.left) << c.cached << " cached, reset from " << c.reset;
    }
    cache->positions.assign(4, Vector3(9.f));
    cache->ResetAllCache();
    EXPECT_EQ(cache->GetMaxCount(), 0);

    // Refused: a negative reset, a negative index, a missing source. Nothing is lost.
    cache->positions.assign(2, Vector3(9.f));
    LogCapture log;
    cache->ResetCache(-1);
    EXPECT_EQ(cache->GetMaxCount(), 2);
    ExpectNear(cache->GetLocalPositionIndex(-1), Vector3(0.f), "negative index");
    cache->sourcePositions = nullptr;
    // Index 5 lies beyond the two cached positions, so the missing source is really needed here;
    // index 0 or 1 could be answered from the cache.
    ExpectNear(cache->GetLocalPositionIndex(5), Vector3(0.f), "no source");
    EXPECT_EQ(cache->GetMaxCount(), 2);
    // One error for each of the three refusals, so none of them passes silently.
    EXPECT_EQ(log.Count(LogLevel::ERROR), 3);
}

TEST(CachedPositionsDef, KeepsARandomSourceStable) {
    SceneObject object("Cache");
    auto* circle = object.AddComponent<PositionsRandomCircle>();
    circle->minMaxDistance = {3.f, 1.f};
    auto* cache = object.AddComponent<CachedPositionsDef>();
    cache->sourcePositions = circle;
    const Vector3 first = cache->GetLocalPositionIndex(0);
    // The circle draws a new angle on each call, so equal results mean that it was asked only
    // once.
    for (int i = 0; i < 5; ++i) ExpectNear(cache->GetLocalPositionIndex(0), first, "cached");
}

TEST(ResetPositionsTimer, ForgetsTheTailEveryCooldown) {
    Scene scene;
    SceneObject* o = scene.CreateObject("Crowd");
    auto* source = o->AddComponent<RecordingPositions>();
    auto* cache = o->AddComponent<CachedPositionsDef>();
    cache->sourcePositions = source;
    auto* timer = o->AddComponent<ResetPositionsTimer>();
    timer->cachedPositions = cache;
    timer->startIndexToReset = 3;
    timer->cooldown = 0.1f;

    // Asking for index 4 brings the cache back to five positions, two more than the timer leaves.
    auto refill = [&] { cache->GetLocalPositionIndex(4); };
    refill();
    scene.Frame(0.02f);  // first frame: the timer is due at once
    EXPECT_EQ(cache->GetMaxCount(), 3);
    refill();
    scene.Frame(0.02f);  // within the cooldown
    EXPECT_EQ(cache->GetMaxCount(), 5);
    for (int i = 0; i < 5; ++i) scene.Frame(0.02f);  // 0.1 s later
    EXPECT_EQ(cache->GetMaxCount(), 3);
    // Indices 0 to 2 were requested once because the reset spares them. Only 3 and 4 were
    // requested again, by the second refill; the last reset is not followed by one.
    EXPECT_EQ(source->asked, (std::vector<int>{0, 1, 2, 3, 4, 3, 4}));
}

TEST(PositionsForceCount, RefillsItsCacheWithExactlyTheCount) {
    SceneObject object("Forced");
    auto* source = object.AddComponent<RecordingPositions>();
    auto* cache = object.AddComponent<CachedPositionsDef>();
    cache->sourcePositions = source;
    // More stale entries than the forced count, with a value the source would not return, so both
    // leftover entries and a cache that was not cleared would be noticed.
    cache->positions.assign(7, Vector3(9.f));  // stale
    auto* force = object.AddComponent<PositionsForceCount>();
    force->source = cache;
    force->forceCount = 4;
    // The refill runs from this call, so source and forceCount have to be set before it.
    force->OnEdited();
    ASSERT_EQ(cache->GetMaxCount(), 4);
    for (int i = 0; i < 4; ++i) ExpectNear(cache->positions[static_cast<size_t>(i)], Vector3(static_cast<float>(i), 0, 0), "fresh");

    force->source = nullptr;
    LogCapture log;
    force->OnEdited();
    EXPECT_TRUE(log.Contains(LogLevel::ERROR, "has no cache"));
}

TEST(PoissonDisk, NewPositionOnTheRingAroundTheNearPoint) {
    const Vector2 near(3.f, -1.f);
    {
        // Two generators with the same seed: one is used by the code under test, the other
        // predicts its draws.
        RandomGenerator random(8), expectedDraws(8);
        const auto [result, p] = PoissonDisk::ComputeNewPosition({}, near, 2.f, 3, random);
        EXPECT_EQ(result, PoissonDisk::Result::Success);
        // The candidate sits 0.001 beyond the required spacing of 2, which leaves room for
        // rounding when distances are compared.
        EXPECT_NEAR(glm::length(p - near), 2.001f, 1e-4f);
        // The start angle is one range draw over 0 .. 2^31 - 1 scaled to a turn; the first
        // attempt succeeds, so the candidate sits at that angle.
        const float s = static_cast<float>(expectedDraws.NextRange(0, 2147483647)) * 0x1.0p-31f;
        const float angle = s * 2.f * math::PI;
        EXPECT_NEAR(p.x, near.x + 2.001f * std::cos(angle), 1e-4f);
        EXPECT_NEAR(p.y, near.y + 2.001f * std::sin(angle), 1e-4f);
        // Equal states show that the successful first attempt used that single draw and nothing
        // more.
        EXPECT_EQ(random.SaveState(), expectedDraws.SaveState());
    }
    {
        // A dense ring of points just where every candidate would fall: no room.
        std::vector<Vector2> ring;
        // Steps of half a degree put neighbours about 0.009 apart, far below the spacing of 1, so
        // whatever the start angle, each candidate falls too close to some ring point.
        for (int k = 0; k < 720; ++k) {
            const float a = static_cast<float>(k) * math::PI / 360.f;
            ring.push_back(near + 1.001f * Vector2(std::cos(a), std::sin(a)));
        }
        RandomGenerator random(8);
        const auto [result, p] = PoissonDisk::ComputeNewPosition(ring, near, 1.f, 3, random);
        EXPECT_EQ(result, PoissonDisk::Result::NotFound);
        // A failure comes with the zero vector, which could also be a real position, so callers
        // must look at the result before using the point.
        EXPECT_EQ(p, Vector2(0.f, 0.f));
    }
    {
        RandomGenerator random(8);
        // With zero attempts nothing is tried, so even an empty set of points ends in NotFound.
        EXPECT_EQ(PoissonDisk::ComputeNewPosition({}, near, 1.f, 0, random).first, PoissonDisk::Result::NotFound);
    }
}

TEST(PoissonDisk, PositionsKeepTheirSpacingInsideTheRadius) {
    struct Case {
        float radiusMax, spacing;
        bool onlyOrigin;
    };
    // In the last case a new point would lie about 2 from the origin, outside the radius of 1, so
    // only the origin remains.
    const Case cases[] = {{10.f, 2.f, false}, {6.f, 1.5f, false}, {1.f, 2.f, true}};
    for (const Case& c : cases) {
        RandomGenerator random(21), again(21);
        const auto points = PoissonDisk::ComputePositionsInRadius(c.radiusMax, random, c.spacing, 3);
        ASSERT_FALSE(points.empty());
        EXPECT_EQ(points.front(), Vector2(0.f, 0.f));
        EXPECT_EQ(points.size() == 1, c.onlyOrigin) << "radius " << c.radiusMax;
        for (size_t i = 0; i < points.size(); ++i) {
            EXPECT_LE(glm::length(points[i]), c.radiusMax + EPS);
            for (size_t j = i + 1; j < points.size(); ++j) {
                const Vector2 d = points[i] - points[j];
                // Compared squared and without tolerance: the small margin added to each
                // candidate's distance is what lets the exact test hold.
                EXPECT_GE(glm::dot(d, d), c.spacing * c.spacing) << i << " and " << j;
            }
        }
        EXPECT_EQ(PoissonDisk::ComputePositionsInRadius(c.radiusMax, again, c.spacing, 3), points) << "same seed";
    }
    // A spacing that would never run out of room is refused.
    RandomGenerator random(1);
    LogCapture log;
    // The refusal still returns the origin, so the list is not empty.
    EXPECT_EQ(PoissonDisk::ComputePositionsInRadius(10.f, random, 0.f, 3).size(), 1u);
    EXPECT_TRUE(log.Contains(LogLevel::ERROR, "spacing above 0"));
}

TEST(PositionsPoisson, RecomputesIntoThePlaneAndReadsItsList) {
    Detached<PositionsPoisson> g;
    g->maxRadius = 8.f;
    g->spaceBetweenPositions = 2.f;
    // Fills the positions list, which the reads below depend on; changing the radius or spacing
    // alone does not show that the list is recomputed.
    g->RecomputePositions();
    ASSERT_GT(g->GetMaxCount(), 1);
    EXPECT_EQ(g->GetMaxCount(), static_cast<int>(g->positions.size()));
    for (int i = 0; i < g->GetMaxCount(); ++i) {
        const Vector3 p = g->GetLocalPositionIndex(i);
        EXPECT_EQ(p.y, 0.f);
        EXPECT_LE(glm::length(p), 8.f + EPS);
    }
    LogCapture log;
    // An index equal to the count is the first invalid one. The log capture starts after the valid
    // reads, so the single error belongs to this call.
    ExpectNear(g->GetLocalPositionIndex(g->GetMaxCount()), Vector3(0.f), "past the end");
    EXPECT_EQ(log.Count(LogLevel::ERROR), 1);
}

TEST(PositionsPyramidalStairs, WalksRowsBackAndClimbsToTheTop) {
    using V = Vector3;
    struct Case {
        const char* label;
        int maxZBack;
        float xSpacing, zSpacing;
        std::vector<V> expected;
    };
    // After the origin, each row back starts at its depth and steps forward to z 0, adding a pair
    // that spreads sideways, then climbs one level and starts one row nearer. Row 2 gives 5
    // positions at height 0, 3 at height 1 and 1 at height 2, so two rows make 1 + 4 + 9 = 14.
    const Case cases[] = {
        {"no row", 0, 0.3f, 0.4f, {V(0, 0, 0)}},
        {"one row", 1, 0.3f, 0.4f, {V(0, 0, 0), V(0, 0, -0.4f), V(-0.3f, 0, 0), V(0.3f, 0, 0), V(0, 1, 0)}},
        {"two rows", 2, 0.3f, 0.4f,
         {V(0, 0, 0), V(0, 0, -0.4f), V(-0.3f, 0, 0), V(0.3f, 0, 0), V(0, 1, 0), V(0, 0, -0.8f), V(-0.3f, 0, -0.4f),
          V(0.3f, 0, -0.4f), V(-0.6f, 0, 0), V(0.6f, 0, 0), V(0, 1, -0.4f), V(-0.3f, 1, 0), V(0.3f, 1, 0), V(0, 2, 0)}},
        {"repeats are kept", 1, 0.f, 0.4f, {V(0, 0, 0), V(0, 0, -0.4f), V(0, 0, 0), V(0, 0, 0), V(0, 1, 0)}},
        {"no depth never loops", 3, 0.3f, 0.f, {V(0, 0, 0), V(0, 0, 0), V(0, 0, 0), V(0, 0, 0)}},
    };
    for (const Case& c : cases) {
        Detached<PositionsPyramidalStairs> g;
        g->maxZBack = c.maxZBack;
        g->xSpacing = c.xSpacing;
        g->zSpacing = c.zSpacing;
        g->positions.assign(3, V(5.f));  // replaced, not appended to
        g->Compute();
        // Stops the case on a wrong count, because the loop below reads one generated position for
        // each expected one.
        ASSERT_EQ(g->GetMaxCount(), static_cast<int>(c.expected.size())) << c.label;
        for (size_t i = 0; i < c.expected.size(); ++i)
            ExpectNear(g->GetLocalPositionIndex(static_cast<int>(i)), c.expected[i], std::string(c.label) + " #" + std::to_string(i));
    }
}
