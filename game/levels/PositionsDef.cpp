/*
 * Shared helpers for position generators: one random source for the whole process, a sphere
 * sampler that draws from it, and a bounds-checked list lookup.
 */
#include "game/levels/PositionsDef.h"

#include "engine/core/Log.h"

using ORV::UvelToolkit::RandomGenerator;

RandomGenerator& PositionsDef::GlobalRandom() {
    // Created at the first call and kept from then on, so callers advance one common sequence and
    // their order decides which numbers each gets.
    static RandomGenerator random = RandomGenerator::FromClock();
    return random;
}

engine::Vector3 PositionsDef::RandomInsideUnitSphere() {
    // Rejection from the enclosing cube keeps the distribution uniform in volume.
    RandomGenerator& random = GlobalRandom();
    for (;;) {
        const engine::Vector3 p(static_cast<float>(random.NextUnit() * 2.0 - 1.0), static_cast<float>(random.NextUnit() * 2.0 - 1.0),
                                static_cast<float>(random.NextUnit() * 2.0 - 1.0));
        // About 52% of the cube's points pass (pi / 6), so a call takes roughly two rounds on
        // average.
        if (glm::dot(p, p) <= 1.f) return p;
    }
}

engine::Vector3 PositionsDef::ListedPosition(const std::vector<engine::Vector3>& positions, int index,
                                             std::string_view kind) const {
    if (index < 0 || static_cast<size_t>(index) >= positions.size()) {
        engine::Log::Error("{} on {} has no position {} (it holds {})", kind, Name(), index, positions.size());
        return engine::Vector3(0.f);
    }
    return positions[static_cast<size_t>(index)];
}
