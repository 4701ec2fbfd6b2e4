#pragma once
// Passes of the rope solver that go eight particles at a time on a processor with the wider
// vector unit (picked once at load time) and one at a time elsewhere; the two give the same bits.
//
// Bending, along one run of slots: particles j and j + 1 of the run are the outer ends of two
// consecutive segments, `m*` the run of their middle particles; this does every other pair,
// from `first` (pairs of one parity share no particle; the caller does both parities in turn).
// Ends closer than `least` (`least2` its square) are pushed apart by `stiffness` of the
// shortfall, at most `maxPush` a substep (a heap of particles laid by the cursor in one place
// unfolds at a walk instead of bursting apart). Ends that meet (a rope folded flat on itself)
// are pushed apart across the fold, along the ground.
//
// A bend standing in a vertical plane is also tipped, a hair, about its own axis. Nothing else
// would ever tip it: a cable pushed straight back along itself folds up in the plane it lies in,
// and in exact arithmetic the folds stood like hoops; leaning, they fall onto the ground as a
// real cable's would. A bend whose middle rests on something (a cable draped over the edge of a
// crate) stands on it and is left alone.
#include <cstddef>
#include <cstdint>

namespace lumo {

/// A run of particle slots and the middles of its pairs (see above), with the pass's settings.
struct BendRun {
    float* __restrict px;
    float* __restrict py;
    float* __restrict pz;
    float* __restrict mx;
    const float* __restrict my;
    float* __restrict mz;
    const float* __restrict mtouch;
    const float* __restrict iw;
    const float* __restrict least2;
    const float* __restrict least;
    float stiffness;
    float maxPush;
};

/// One parity of the run's pairs: j = first, first + 2, ... while j < count.
void SolveBend(const BendRun& run, std::size_t first, std::size_t count);
/// The same pair by pair: the plain path, which the wide one matches to the bit.
void SolveBendPairwise(const BendRun& run, std::size_t first, std::size_t count);

/// The loose particles of a run, for the bounds test before a solid's shape is asked.
struct NearRun {
    const float* __restrict px;
    const float* __restrict py;
    const float* __restrict pz;
    const float* __restrict r;      // radius
    const float* __restrict loose;  // 1 for particles neither fixed nor pinned
};
/// Sets bit s % 32 of word s / 32 of `near` ((n + 31) / 32 words) for the loose particles of
/// the first n whose spheres reach the box [lo, hi], clears the others; says whether any does.
/// A particle that lost its way (NaN) fails every comparison and is marked, as the shape's own
/// test would have it.
bool MarkNear(const NearRun& run, const float lo[3], const float hi[3], std::uint32_t* near, std::size_t n);
/// The same particle by particle.
bool MarkNearOneByOne(const NearRun& run, const float lo[3], const float hi[3], std::uint32_t* near, std::size_t n);

/// Whether the passes take the wide path on this processor.
bool RopePassesAreWide();

}  // namespace lumo
