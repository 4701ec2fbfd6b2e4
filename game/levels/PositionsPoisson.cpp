#include "game/levels/PositionsPoisson.h"

#include "engine/core/Log.h"
#include "game/levels/PoissonDisk.h"

engine::Vector3 PositionsPoisson::GetLocalPositionIndex(int index) {
    if (index < 0 || static_cast<size_t>(index) >= positions.size()) {
        engine::Log::Error("PositionsPoisson on {} has no position {} (it holds {})", Name(), index, positions.size());
        return engine::Vector3(0.f);
    }
    return positions[static_cast<size_t>(index)];
}

void PositionsPoisson::RecomputePositions() {
    const std::vector<engine::Vector2> points = PoissonDisk::ComputePositionsInRadius(maxRadius, random, spaceBetweenPositions, 3);
    positions.clear();
    positions.reserve(points.size());
    for (const engine::Vector2& p : points) positions.emplace_back(p.x, 0.f, p.y);
}
