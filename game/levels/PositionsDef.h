#pragma once
// Position generators: components that map an index 0, 1, 2, ... to a position in their own
// local frame (x sideways, y up, z forward) and say how many positions they have. Scatter
// spawners (SpawnAtPosition) create one decoration at each of them.
//
// Some generators lay out fixed patterns, some random ones; the random ones draw from the
// process-wide source below, never from a level's generator, so they do not shift the draws
// that decide a level.
#include <string_view>
#include <vector>

#include "Toolkit/RandomGenerator.h"
#include "engine/core/Component.h"
#include "engine/core/Math.h"

class PositionsDef : public engine::Component {
public:
    /// GetMaxCount() of a generator that yields a position for any index.
    static constexpr int UNBOUNDED = -1;
    /// The most positions one spawner places (a section holds a few hundred decorations; ten
    /// thousand is far past anything a designer needs, and hundreds of millions would end the
    /// game). A spawner given more places nothing and says so; --validate reports it first.
    static constexpr int MAX_SPAWN_POSITIONS = 10000;

    /// The position of `index` in this generator's local frame. Indices outside the generator's
    /// range give the origin (with an error for the list-backed generators).
    virtual engine::Vector3 GetLocalPositionIndex(int index) = 0;
    /// How many positions there are; UNBOUNDED (-1) when any index has one.
    virtual int GetMaxCount() = 0;

    /// The shared source of the generators' random positions (jitter, random circle). Seeded
    /// from the clock source, so the run's --seed makes it reproducible.
    static ORV::UvelToolkit::RandomGenerator& GlobalRandom();
    /// A uniform point inside the unit sphere from GlobalRandom().
    static engine::Vector3 RandomInsideUnitSphere();

protected:
    /// positions[index] for a generator that stores its list; the origin, with an error naming
    /// `kind` and this object, when `index` is outside it.
    engine::Vector3 ListedPosition(const std::vector<engine::Vector3>& positions, int index, std::string_view kind) const;
};
