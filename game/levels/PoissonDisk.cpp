/*
 * Grows a point set outwards from the origin. The list being filled doubles as the work queue: a
 * cursor stays on one point while new neighbours are accepted for it, then moves on, until it
 * passes the end. Each candidate is checked against the whole list, so large radii with small
 * spacings get slow quickly.
 */
#include "game/levels/PoissonDisk.h"

#include <cmath>
#include <limits>

#include "engine/core/Log.h"

using ORV::UvelToolkit::RandomGenerator;

std::vector<engine::Vector2> PoissonDisk::ComputePositionsInRadius(float radiusMax, RandomGenerator& random,
                                                                   float distanceBetweenPositions, int nbAttempts) {
    std::vector<engine::Vector2> points{engine::Vector2(0.f, 0.f)};
    // Written as a negated test so that NaN is turned away too.
    if (!(distanceBetweenPositions > 0.f)) {
        engine::Log::Error("Poisson positions need a spacing above 0 (got {}); only the origin is kept",
                           distanceBetweenPositions);
        return points;
    }
    size_t i = 0;
    while (i < points.size()) {
        const auto [result, p] = ComputeNewPosition(points, points[i], distanceBetweenPositions, nbAttempts, random);
        // A candidate beyond radiusMax also retires the current point, even if another angle would
        // have landed inside.
        if (result == Result::NotFound || glm::length(p) > radiusMax)
            ++i;
        else
            points.push_back(p);  // and look for more room around the same point
    }
    return points;
}

std::pair<PoissonDisk::Result, engine::Vector2> PoissonDisk::ComputeNewPosition(const std::vector<engine::Vector2>& existingPoints,
                                                                                engine::Vector2 nearPoint, float radius,
                                                                                int nbAttempts, RandomGenerator& random) {
    const float start = static_cast<float>(random.NextRange(0, std::numeric_limits<std::int32_t>::max())) * 0x1.0p-31f;
    const float radiusSquared = radius * radius;
    for (int k = 0; k < nbAttempts; ++k) {
        // With nbAttempts 3 and start 0.5 the angles are 180, 300 and 420 degrees, the last equal
        // to 60.
        const float angle = (start + static_cast<float>(k) / static_cast<float>(nbAttempts)) * 2.f * engine::math::PI;
        // The extra 0.001 keeps rounding from putting the candidate closer than radius to
        // nearPoint, which is itself in the caller's list.
        const engine::Vector2 candidate = nearPoint + (radius + 0.001f) * engine::Vector2(std::cos(angle), std::sin(angle));
        bool free = true;
        for (const engine::Vector2& existing : existingPoints) {
            const engine::Vector2 d = existing - candidate;
            if (glm::dot(d, d) < radiusSquared) {
                free = false;
                break;
            }
        }
        if (free) return {Result::Success, candidate};
    }
    return {Result::NotFound, engine::Vector2(0.f, 0.f)};
}
