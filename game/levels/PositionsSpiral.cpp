/*
 * Maps an index to a point through polar coordinates, without state or random draws.
 */
#include "game/levels/PositionsSpiral.h"

#include <cmath>

engine::Vector3 PositionsSpiral::GetLocalPositionIndex(int index) {
    const float i = static_cast<float>(index);
    // With the defaults, index 10 gives 1 - 0.01 = 0.99 turns at distance 6.
    const float turns = circleRatioPerIndex * i - circleRatioPerIndex * i * circleRatioLostPerIndex;
    const float angle = 2.f * engine::math::PI * turns;
    const float distance = minDistance + distancePerIndex * i;
    return {std::cos(angle) * distance, 0.f, std::sin(angle) * distance};
}
