/*
 * Serves stored positions by index and rebuilds that list from a planar disk sampling.
 */
#include "game/levels/PositionsPoisson.h"

#include "game/levels/PoissonDisk.h"

engine::Vector3 PositionsPoisson::GetLocalPositionIndex(int index) {
    return ListedPosition(positions, index, "PositionsPoisson");
}

void PositionsPoisson::RecomputePositions() {
    // The member generator moves on with each call, so recomputing with unchanged settings can
    // give another layout.
    const std::vector<engine::Vector2> points = PoissonDisk::ComputePositionsInRadius(maxRadius, random, spaceBetweenPositions, 3);
    positions.clear();
    positions.reserve(points.size());
    for (const engine::Vector2& p : points) positions.emplace_back(p.x, 0.f, p.y);
}
