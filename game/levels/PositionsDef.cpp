#include "game/levels/PositionsDef.h"

using ORV::UvelToolkit::RandomGenerator;

RandomGenerator& PositionsDef::GlobalRandom() {
    static RandomGenerator random = RandomGenerator::FromClock();
    return random;
}

engine::Vector3 PositionsDef::RandomInsideUnitSphere() {
    // Rejection from the enclosing cube keeps the distribution uniform in volume.
    RandomGenerator& random = GlobalRandom();
    for (;;) {
        const engine::Vector3 p(static_cast<float>(random.NextUnit() * 2.0 - 1.0), static_cast<float>(random.NextUnit() * 2.0 - 1.0),
                                static_cast<float>(random.NextUnit() * 2.0 - 1.0));
        if (glm::dot(p, p) <= 1.f) return p;
    }
}
