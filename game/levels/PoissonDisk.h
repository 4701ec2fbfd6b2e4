#pragma once
// Poisson-disk sampling in the plane: points no closer to each other than a given distance,
// grown outwards from the origin. Used by the authoring of PositionsPoisson; draws from the
// generator it is given.
#include <utility>
#include <vector>

#include "Toolkit/RandomGenerator.h"
#include "engine/core/Math.h"

class PoissonDisk {
public:
    enum class Result : int { Success = 0, NotFound = 1 };

    /// Every point reachable from the origin by steps of just over `distanceBetweenPositions`
    /// that keeps that distance to all others and lies within `radiusMax` of the origin; the
    /// origin first, then in the order found. A spacing of 0 or less (which would never stop
    /// finding room) yields the origin alone, with an error.
    static std::vector<engine::Vector2> ComputePositionsInRadius(float radiusMax, ORV::UvelToolkit::RandomGenerator& random,
                                                                 float distanceBetweenPositions, int nbAttempts);

    /// Tries `nbAttempts` candidates spread evenly over the circle of radius `radius` + 0.001
    /// around `nearPoint`, starting at a random angle (one range draw, always made). The first
    /// candidate that no existing point lies closer to than `radius` wins; otherwise NotFound
    /// with (0, 0).
    static std::pair<Result, engine::Vector2> ComputeNewPosition(const std::vector<engine::Vector2>& existingPoints,
                                                                 engine::Vector2 nearPoint, float radius, int nbAttempts,
                                                                 ORV::UvelToolkit::RandomGenerator& random);
};
