#pragma once
// Scattered positions at least spaceBetweenPositions apart within maxRadius of the origin, in
// the x-z plane. The list is computed at authoring time (RecomputePositions, with a clock-seeded
// generator) and stored with the template; at run time the generator only reads it.
#include <vector>

#include "Toolkit/RandomGenerator.h"
#include "game/levels/PositionsDef.h"

class PositionsPoisson : public PositionsDef {
public:
    std::vector<engine::Vector3> positions;  // stored with the template
    float maxRadius = 40.f;                  // world units
    float spaceBetweenPositions = 2.f;       // world units
    ORV::UvelToolkit::RandomGenerator random = ORV::UvelToolkit::RandomGenerator::FromClock();  // authoring only

    /// The stored position; an index outside the list gives the origin with an error.
    engine::Vector3 GetLocalPositionIndex(int index) override;
    int GetMaxCount() override { return static_cast<int>(positions.size()); }

    /// Replaces `positions` with a fresh Poisson-disk sampling (3 attempts per point), each
    /// point (a, b) of the plane stored as (a, 0, b). Called whenever the component is edited.
    void RecomputePositions();

    template <class V> void Visit(V& v) {
        v("positions", positions);
        v("maxRadius", maxRadius);
        v("spaceBetweenPositions", spaceBetweenPositions);
    }
};
