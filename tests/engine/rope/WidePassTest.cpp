// The rope passes take eight particles at a time where the processor has the wider vector unit;
// races must come out the same on any processor, so that path has to match the one-by-one path
// to the bit. Bending: for bent and unbent pairs, folds flat on themselves, ends that meet,
// weightless ends, resting middles, and runs whose length leaves pairs over after the last full
// eight. The bounds test before a solid: particles inside, outside and on the box's faces, fixed
// ones, lost ones (NaN), and counts that end inside a group of eight and a word of marks.
#include <gtest/gtest.h>

#include <array>
#include <bit>
#include <cmath>
#include <cstdint>
#include <vector>

#include "engine/rope/RopeWide.h"

namespace {

enum class Shape { STRAIGHT, COILED, FOLDED_FLAT, ENDS_MEET, STANDING };

// Two interleaved runs of slots in one array, as the solver lays a rope out: the ends' run and,
// after it, the run of the middles (middle j sits between ends j and j + 1).
struct BendFixture {
    size_t ends;
    std::vector<float> x, y, z, w, touch, least2, least;

    BendFixture(Shape shape, size_t endCount, bool weightless, bool resting) : ends(endCount) {
        const size_t n = 2 * ends - 1;
        for (auto* a : {&x, &y, &z, &w, &touch}) a->assign(n, 0.f);
        least2.assign(ends, 0.f);
        least.assign(ends, 0.f);
        std::uint32_t seed = 12345u + static_cast<std::uint32_t>(shape) * 7u + static_cast<std::uint32_t>(ends);
        auto jitter = [&seed] {  // small and deterministic, so no two pairs are alike
            seed = seed * 1664525u + 1013904223u;
            return (static_cast<float>(seed >> 8) / 16777216.f - 0.5f) * 0.01f;
        };
        for (size_t k = 0; k < n; ++k) {
            const float t = static_cast<float>(k);
            const std::array<float, 3> p = Place(shape, k, t);
            // Folds and meeting ends stay exact: their fallbacks only act on exact degeneracy.
            const bool exact = shape == Shape::FOLDED_FLAT || shape == Shape::ENDS_MEET;
            x[Slot(k)] = p[0] + (exact ? 0.f : jitter());
            y[Slot(k)] = p[1];
            z[Slot(k)] = p[2] + (exact ? 0.f : jitter());
            w[Slot(k)] = weightless && (k / 8) % 3 == 0 ? 0.f : 1.f + 0.1f * static_cast<float>(k % 3);
            touch[Slot(k)] = resting && k % 3 != 0 ? 1.f : 0.f;
        }
        for (size_t j = 0; j + 1 < ends; ++j) {
            least2[j] = 0.04f + 0.001f * static_cast<float>(j % 7);
            least[j] = std::sqrt(least2[j]);
        }
    }

    // Element k of the rope: even ones are ends, odd ones middles.
    size_t Slot(size_t k) const { return k % 2 == 0 ? k / 2 : ends + k / 2; }

    static std::array<float, 3> Place(Shape shape, size_t k, float t) {
        switch (shape) {
            case Shape::STRAIGHT: return {0.15f * t, 0.05f, 0.f};
            case Shape::COILED: {  // tight turns, some pairs bent past the limit and some not
                const float r = 0.08f + 0.03f * static_cast<float>(k % 3);
                return {r * std::cos(2.f * t), 0.05f + 0.01f * t, r * std::sin(2.f * t)};
            }
            // Back along itself, the ends on one point: pushed apart across the fold.
            case Shape::FOLDED_FLAT:
                return k % 2 == 0 ? std::array<float, 3>{0.f, 0.05f, 0.f}
                                  : std::array<float, 3>{0.1f, 0.05f, 0.02f * static_cast<float>(k % 4)};
            // The ends on one point and the middle straight above it: no axis across, pushed along x.
            case Shape::ENDS_MEET: return {0.f, k % 2 == 0 ? 0.05f : 0.15f, 0.f};
            case Shape::STANDING: return {0.02f * t, 0.05f + (k % 2 == 0 ? 0.f : 0.1f), 0.f};
        }
        return {0.f, 0.f, 0.f};
    }

    lumo::BendRun Run() {
        return {x.data(), y.data(), z.data(), x.data() + ends, y.data() + ends, z.data() + ends,
                touch.data() + ends, w.data(), least2.data(), least.data(), 0.5f, 0.02f};
    }
};

bool SameBits(const std::vector<float>& a, const std::vector<float>& b) {
    for (size_t i = 0; i < a.size(); ++i)
        if (std::bit_cast<std::uint32_t>(a[i]) != std::bit_cast<std::uint32_t>(b[i])) return false;
    return true;
}

struct BendCase {
    const char* name;
    Shape shape;
    bool weightless;  // runs of eight particles held
    bool resting;     // two particles in three on the ground
    bool moves;       // some pair is bent past the limit
};

class RopeBend : public ::testing::TestWithParam<BendCase> {};

TEST_P(RopeBend, WidePathMatchesPairByPairToTheBit) {
    if (!lumo::RopePassesAreWide()) GTEST_SKIP() << "this processor has no wide path";
    const BendCase c = GetParam();
    // Ends runs from under one block of eight pairs to several, with and without pairs left over.
    for (size_t ends : {4u, 17u, 18u, 33u, 34u, 35u, 50u, 67u}) {
        for (size_t first = 0; first < 2; ++first) {
            BendFixture wide(c.shape, ends, c.weightless, c.resting);
            BendFixture plain = wide;
            const BendFixture before = wide;
            lumo::SolveBend(wide.Run(), first, ends - 1);
            lumo::SolveBendPairwise(plain.Run(), first, ends - 1);
            SCOPED_TRACE(::testing::Message() << ends << " ends, parity " << first);
            EXPECT_TRUE(SameBits(wide.x, plain.x));
            EXPECT_TRUE(SameBits(wide.y, plain.y));
            EXPECT_TRUE(SameBits(wide.z, plain.z));
            // The fixture must bend where the case says, or the comparison shows nothing.
            const bool moved = !SameBits(plain.x, before.x) || !SameBits(plain.y, before.y) ||
                               !SameBits(plain.z, before.z);
            if (ends > 4) {
                EXPECT_EQ(moved, c.moves);
            }
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, RopeBend,
                         ::testing::Values(BendCase{"Straight", Shape::STRAIGHT, false, false, false},
                                           BendCase{"Coiled", Shape::COILED, false, false, true},
                                           BendCase{"CoiledWeightlessEnds", Shape::COILED, true, false, true},
                                           BendCase{"CoiledResting", Shape::COILED, false, true, true},
                                           BendCase{"FoldedFlat", Shape::FOLDED_FLAT, false, false, true},
                                           BendCase{"EndsMeet", Shape::ENDS_MEET, true, true, true},
                                           BendCase{"Standing", Shape::STANDING, false, false, true}),
                         [](const auto& tp) { return std::string(tp.param.name); });

struct NearCase {
    const char* name;
    float lo[3], hi[3];
    bool any;  // some particle reaches the box
};

class RopeNear : public ::testing::TestWithParam<NearCase> {};

TEST_P(RopeNear, WidePathMarksTheSameParticles) {
    if (!lumo::RopePassesAreWide()) GTEST_SKIP() << "this processor has no wide path";
    const NearCase c = GetParam();
    for (size_t n : {3u, 8u, 13u, 32u, 45u, 70u}) {
        // A line of particles from x = 0 to 7 at y = 0.05 with radius 0.05, every seventh one
        // fixed and the fifth lost.
        std::vector<float> x(n), y(n, 0.05f), z(n, 0.f), r(n, 0.05f), loose(n, 1.f);
        for (size_t s = 0; s < n; ++s) {
            x[s] = 7.f * static_cast<float>(s) / static_cast<float>(n);
            if (s % 7 == 3) loose[s] = 0.f;
        }
        if (n > 5) x[5] = y[5] = z[5] = NAN;
        const lumo::NearRun run{x.data(), y.data(), z.data(), r.data(), loose.data()};
        std::vector<std::uint32_t> wide((n + 31) / 32, 0xDEADBEEFu), plain((n + 31) / 32, 0u);
        const bool wideAny = lumo::MarkNear(run, c.lo, c.hi, wide.data(), n);
        const bool plainAny = lumo::MarkNearOneByOne(run, c.lo, c.hi, plain.data(), n);
        SCOPED_TRACE(::testing::Message() << n << " particles");
        EXPECT_EQ(wide, plain);
        EXPECT_EQ(wideAny, plainAny);
        if (n > 5) {
            EXPECT_EQ(plainAny, true);  // the lost particle always counts as near
        } else {
            EXPECT_EQ(plainAny, c.any);
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, RopeNear,
                         ::testing::Values(NearCase{"Around", {-1.f, -1.f, -1.f}, {8.f, 1.f, 1.f}, true},
                                           NearCase{"Middle", {2.f, 0.f, -0.1f}, {3.f, 0.2f, 0.1f}, true},
                                           NearCase{"TouchingFace", {0.05f, -1.f, -1.f}, {0.5f, 1.f, 1.f}, true},
                                           NearCase{"TopCutsThrough", {-1.f, -1.f, -1.f}, {8.f, 0.06f, 1.f}, true},
                                           NearCase{"Above", {-1.f, 0.2f, -1.f}, {8.f, 1.f, 1.f}, false},
                                           NearCase{"Aside", {-1.f, -1.f, 0.06f}, {8.f, 1.f, 1.f}, false}),
                         [](const auto& tp) { return std::string(tp.param.name); });

}  // namespace
