/*
 * Converts a random angle and an index-driven distance into x and z.
 */
#include "game/levels/PositionsRandomCircle.h"

#include <cmath>

engine::Vector3 PositionsRandomCircle::GetLocalPositionIndex(int index) {
    const float u = static_cast<float>(GlobalRandom().NextUnit());
    const float angle = 2.f * engine::math::PI * u;
    const float growth = distanceGain * static_cast<float>(index);
    // With minMaxDistance (2, 3), distanceGain 0.5 and index 7, growth 3.5 wraps to 0.5 and the
    // distance is 2.5.
    const float distance = minMaxDistance.x + (minMaxDistance.y != 0.f ? std::fmod(growth, minMaxDistance.y) : 0.f);
    return {std::cos(angle) * distance, 0.f, std::sin(angle) * distance};
}
