#pragma once
// Builds a navigation mesh from world-space geometry, synchronously, as one tile (a course of
// some 30 x 150 units builds in a few milliseconds). The steps are Recast's: voxelise the
// triangles, keep the spans an agent can stand on (slope, clearance, climb), shrink them by the
// agent's radius, split the walkable area into regions, trace and simplify their outlines,
// make convex polygons with a height detail mesh, and hand them to Detour as one tile.
//
// The last few tiles built are kept with the input and settings they came from; the same input
// and settings again (a level retried) get a copy of the tile instead of a new build.
#include <string>

#include "engine/nav/NavBuildInput.h"
#include "engine/nav/NavBuildSettings.h"
#include "engine/nav/NavMeshData.h"

namespace engine {

/// Figures of the last build, for tuning and tests.
struct NavBuildStats {
    int gridWidth = 0;   // cells along x
    int gridHeight = 0;  // cells along z
    int polygonCount = 0;
    int vertexCount = 0;
};

class NavMeshBuilder {
public:
    /// Most cells the voxel grid may have; larger inputs are refused (raise cellSize).
    static constexpr long long MAX_GRID_CELLS = 4096LL * 4096LL;

    /// Builds `out` from `input`. On failure `out` is left empty (its queries give INVALID),
    /// `error` says why, and false is returned: bad settings, no usable geometry, geometry too
    /// large for the grid, or nothing walkable in it. Pieces the input skipped do not fail the
    /// build when others remain.
    static bool Build(const NavBuildInput& input, const NavBuildSettings& settings, NavMeshData& out,
                      std::string& error, NavBuildStats* stats = nullptr);
};

}  // namespace engine
