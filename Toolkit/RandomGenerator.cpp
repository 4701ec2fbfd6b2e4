#include "Toolkit/RandomGenerator.h"

#include <chrono>

namespace ORV::UvelToolkit {

namespace {
constexpr std::uint8_t STATE_FORMAT = 1;

std::uint64_t SplitMix64(std::uint64_t& x) {
    std::uint64_t z = (x += 0x9E3779B97F4A7C15ull);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
}

std::uint64_t Rotl(std::uint64_t x, int k) { return (x << k) | (x >> (64 - k)); }

struct ClockSource {
    bool fixed = false;
    std::uint64_t state = 0;    // SplitMix64 state when fixed
    std::uint64_t counter = 0;  // separates generators made in the same clock tick
};
ClockSource& Source() {
    static ClockSource source;
    return source;
}

// Mixed into a fixed seed so that the global generator's stream differs from the chain of seeds
// the clock source hands out.
constexpr std::uint64_t GLOBAL_STREAM = 0x6A09E667F3BCC909ull;
}  // namespace

RandomGenerator& RandomGenerator::Global() {
    static RandomGenerator global = FromClock();
    return global;
}

RandomGenerator::RandomGenerator(std::int32_t seed) {
    // The seed's 32 bits as they stand: negative seeds are distinct seeds, not their absolute value.
    SeedFrom(static_cast<std::uint32_t>(seed));
}

void RandomGenerator::SeedFrom(std::uint64_t seed) {
    std::uint64_t x = seed;
    for (auto& word : s) word = SplitMix64(x);
    // SplitMix64 never yields four zero words in a row, but the all-zero state would be a fixed
    // point of the generator, so keep the guard.
    if ((s[0] | s[1] | s[2] | s[3]) == 0) s[0] = 1;
}

RandomGenerator RandomGenerator::FromClock() {
    ClockSource& src = Source();
    std::uint64_t seed;
    if (src.fixed) {
        seed = SplitMix64(src.state);
    } else {
        std::uint64_t x = static_cast<std::uint64_t>(std::chrono::steady_clock::now().time_since_epoch().count()) ^
                          (++src.counter * 0xD1B54A32D192ED03ull);
        seed = SplitMix64(x);
    }
    RandomGenerator g;
    g.SeedFrom(seed);
    return g;
}

void RandomGenerator::SeedClockSource(std::uint64_t seed) {
    // Made before the source is fixed, so its first seeding takes nothing from the fixed chain.
    RandomGenerator& global = Global();
    Source().fixed = true;
    Source().state = seed;
    std::uint64_t x = seed ^ GLOBAL_STREAM;
    global.SeedFrom(SplitMix64(x));
}

void RandomGenerator::UseClockSource() {
    Source().fixed = false;
    Global() = FromClock();
}

std::uint64_t RandomGenerator::Step() {
    const std::uint64_t result = Rotl(s[1] * 5, 7) * 9;
    const std::uint64_t t = s[1] << 17;
    s[2] ^= s[0];
    s[3] ^= s[1];
    s[1] ^= s[2];
    s[0] ^= s[3];
    s[2] ^= t;
    s[3] = Rotl(s[3], 45);
    return result;
}

std::int32_t RandomGenerator::NextInt() {
    // 31 high bits give 0 .. 2^31 - 1; the one value above the range is drawn again.
    for (;;) {
        const std::uint64_t r = Step() >> 33;
        if (r <= static_cast<std::uint64_t>(INT_DRAW_MAX)) return static_cast<std::int32_t>(r);
    }
}

std::int32_t RandomGenerator::NextRange(std::int32_t a, std::int32_t b) {
    if (b <= a) {
        Step();  // still one draw, so the sequence does not depend on the bounds
        return a;
    }
    const std::uint64_t span = static_cast<std::uint64_t>(static_cast<std::int64_t>(b) - a);  // 1 .. 2^32 - 1
    // Multiply-shift with rejection of the biased low band (Lemire): uniform over 0 .. span - 1.
    std::uint64_t m = (Step() >> 32) * span;
    if ((m & 0xFFFFFFFFull) < span) {
        const std::uint64_t threshold = ((1ull << 32) - span) % span;
        while ((m & 0xFFFFFFFFull) < threshold) m = (Step() >> 32) * span;
    }
    return static_cast<std::int32_t>(a + static_cast<std::int64_t>(m >> 32));
}

double RandomGenerator::NextUnit() { return static_cast<double>(Step() >> 11) * 0x1.0p-53; }

std::vector<std::uint8_t> RandomGenerator::SaveState() const {
    std::vector<std::uint8_t> out;
    out.reserve(STATE_BYTES);
    out.push_back(STATE_FORMAT);
    for (std::uint64_t word : s)
        for (int i = 0; i < 8; ++i) out.push_back(static_cast<std::uint8_t>(word >> (8 * i)));
    return out;
}

std::optional<RandomGenerator> RandomGenerator::LoadState(const std::vector<std::uint8_t>& bytes, std::string* error) {
    auto fail = [&](const char* why) -> std::optional<RandomGenerator> {
        if (error) *error = why;
        return std::nullopt;
    };
    if (bytes.size() != STATE_BYTES) return fail("random state has the wrong size");
    if (bytes[0] != STATE_FORMAT) return fail("random state has an unknown format");
    RandomGenerator g;
    for (int w = 0; w < 4; ++w) {
        std::uint64_t word = 0;
        for (int i = 0; i < 8; ++i) word |= static_cast<std::uint64_t>(bytes[1 + 8 * w + i]) << (8 * i);
        g.s[w] = word;
    }
    if ((g.s[0] | g.s[1] | g.s[2] | g.s[3]) == 0) return fail("random state is all zero");
    return g;
}

}  // namespace ORV::UvelToolkit
