/*
 * Turns the integer and unit draws of the generator passed in into booleans, bounded numbers and
 * list indexes. It keeps no state, so only that generator advances.
 */
#include "Toolkit/RandomExtensions.h"

#include <algorithm>

#include "engine/core/Log.h"

namespace ORV::UvelToolkit {

RandomState RandomExtensions::Save(const RandomGenerator& random) { return RandomState(random.SaveState()); }

std::optional<RandomGenerator> RandomExtensions::Restore(const RandomState& state, std::string* error) {
    return RandomGenerator::LoadState(state.State(), error);
}

bool RandomExtensions::Bool(RandomGenerator& random) { return random.NextUnit() >= 0.5; }

int RandomExtensions::MinMax(RandomGenerator& random, int n1, int n2) {
    if (n1 == n2) return n1;
    const std::int64_t lo = std::min(n1, n2);
    const std::int64_t hi = std::max(n1, n2);
    // 64-bit so that the widest span (the whole int range) neither overflows nor wraps.
    const std::int64_t span = hi - lo + 1;
    // Bounds 5 and 2 give lo 2 and span 4; a draw of 10 leaves remainder 2, so the result is 4.
    return static_cast<int>(lo + random.NextInt() % span);
}

float RandomExtensions::MinMax(RandomGenerator& random, float min, float max) {
    const double lo = min;
    const double hi = max;
    // The unit draw stays below 1, yet rounding to float can still return max itself.
    return static_cast<float>(lo + (hi - lo) * random.NextUnit());
}

// A count of 0 gives bounds 0 and -1, so a draw is made and yields -1 or 0; ListElem rejects both.
int RandomExtensions::ListIndex(RandomGenerator& random, int listCount) { return MinMax(random, 0, listCount - 1); }

void RandomExtensions::ReportEmptyList() {
    engine::Log::Error("Drawing an element from an empty list; the default value is used");
}

}  // namespace ORV::UvelToolkit
