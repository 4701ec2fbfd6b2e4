#pragma once
// The random generator every random choice of the game goes through, and the opaque record of
// its state.
//
// Algorithm: xoshiro256** (a 256-bit state, 64-bit outputs), seeded through SplitMix64. It is
// portable and completely defined, so a generator made from a given seed yields the same draws on
// every platform and build; a level replayed from its seed is the same level.
//
// The generator offers exactly three draws:
//   NextInt()        0 .. 2,147,483,646 inclusive (never 2,147,483,647)
//   NextRange(a, b)  a <= n < b; a when b == a (and when b < a, see below)
//   NextUnit()       0 <= x < 1, 53 random bits
// Each draw counts as one draw for the callers (the helpers in RandomExtensions document how many
// draws they make); internally a draw may consume more than one step of the underlying sequence
// (rejection keeps the integer draws unbiased), which is deterministic all the same.
//
// Clock-seeded generators take their seed from a process-wide seed source. By default it mixes
// the steady clock with a counter, so two generators made in the same tick still differ; the
// command line's --seed calls SeedClockSource so that every clock-seeded generator of the run
// becomes reproducible.
//
// Global() is the one process-wide generator for random choices that belong to no level (the
// respawned pickup colours, the opponents' timings): a level's own generator must never be drawn
// from outside its warm-up, or replaying a seed would no longer give the same level.
// SeedClockSource and UseClockSource reseed it too, from a stream of its own, so the --seed of a
// run fixes its draws without shifting those of the other clock-seeded generators.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace ORV::UvelToolkit {

/// The complete internal state of one generator as opaque bytes. Produced by
/// RandomExtensions::Save and read only by RandomExtensions::Restore; never stored.
class RandomState {
public:
    explicit RandomState(std::vector<std::uint8_t> state) : bytes(std::move(state)) {}
    const std::vector<std::uint8_t>& State() const { return bytes; }

private:
    std::vector<std::uint8_t> bytes;
};

class RandomGenerator {
public:
    /// Largest value of NextInt().
    static constexpr std::int32_t INT_DRAW_MAX = 2147483646;
    /// Size of a saved state: one format byte and four 64-bit words, little-endian.
    static constexpr std::size_t STATE_BYTES = 1 + 4 * 8;

    /// Same seed, same sequence, on every platform.
    explicit RandomGenerator(std::int32_t seed);
    /// A generator seeded from the clock seed source (different on every call).
    static RandomGenerator FromClock();

    /// Integer draw: 0 .. INT_DRAW_MAX inclusive.
    std::int32_t NextInt();
    /// Range draw: a <= n < b. With b == a the result is a; b < a is a caller error and also
    /// yields a. Always one draw.
    std::int32_t NextRange(std::int32_t a, std::int32_t b);
    /// Unit draw: 0 <= x < 1.
    double NextUnit();

    /// Writes STATE_BYTES bytes.
    std::vector<std::uint8_t> SaveState() const;
    /// Builds a generator from bytes written by SaveState; empty, with `error` set, when the
    /// bytes are not such a state.
    static std::optional<RandomGenerator> LoadState(const std::vector<std::uint8_t>& bytes, std::string* error);

    /// The process-wide generator (see the banner); seeded from the clock on first use.
    static RandomGenerator& Global();

    /// Makes every later clock-seeded generator reproducible from `seed` (the run's --seed),
    /// and reseeds Global() from `seed`.
    static void SeedClockSource(std::uint64_t seed);
    /// Back to seeding from the clock; Global() is reseeded from the clock as well.
    static void UseClockSource();

private:
    RandomGenerator() = default;
    void SeedFrom(std::uint64_t seed);
    std::uint64_t Step();

    std::uint64_t s[4] = {};
};

}  // namespace ORV::UvelToolkit
