#pragma once
// How a navigation mesh is built for one kind of agent: the agent's size and reach, the voxel
// grid the geometry is sampled on, and how the walkable area is cut into polygons. Distances are
// in world units, angles in degrees. `NavSettings` is the project's list of these (one per agent
// type), read from `nav.json` in the content pack; surfaces use an entry by index.
#include <string>
#include <vector>

#include "engine/core/Asset.h"
#include "engine/core/Math.h"

namespace engine {

/// How the walkable area is split into regions before the polygons are traced. (Recast's
/// third, layer-based partition is left out: the installed library merges areas with it.)
enum class NavPartition : int {
    WATERSHED = 0,  // fewer, rounder polygons and the shortest paths; about 1.5x the build time
    MONOTONE = 1,   // fastest build; longer, thinner polygons (paths a few percent longer)
};

struct NavBuildSettings {
    std::string agentTypeName = "Default";  // a name for tools and messages; the pack names its own
    float agentRadius = 0.3f;           // walkable area keeps this far from walls and edges
    float agentHeight = 1.2f;           // clearance needed under anything overhead
    float agentMaxClimb = 0.3f;         // highest step walked up
    float agentMaxSlope = 45.f;         // degrees, [0, 90)
    // Tuned on a 30 x 150 course with 30 obstacles (bench/nav): under 10 ms to build, under
    // 20 us per path across it.
    float cellSize = 0.4f;              // horizontal voxel size
    float cellHeight = 0.1f;            // vertical voxel size
    float minRegionArea = 0.5f;         // square units: smaller islands are dropped
    float mergeRegionArea = 4.f;        // square units: smaller regions merge into neighbours
    float maxEdgeLength = 12.f;         // border edges are split beyond this length; 0: never
    float maxEdgeError = 0.45f;         // how far a simplified border may stray from the raw one;
                                        // below about a cell, borders follow every voxel step
    int vertsPerPoly = 6;               // [3, 6]
    float detailSampleDistance = 0.f;   // height samples spacing; 0: polygon corners only
    float detailSampleMaxError = 0.1f;  // allowed height error of the detail mesh
    NavPartition partition = NavPartition::MONOTONE;
    /// Half size of the box searched around a query point for the nearest polygon (a point
    /// farther than this from the mesh is off the mesh).
    Vector3 queryExtent{1.f, 2.f, 1.f};

    /// Empty when every value is in range, else a message naming the first bad field.
    std::string Validate() const;

    template <class V> void Visit(V& v) {
        v("agentTypeName", agentTypeName);
        v("agentRadius", agentRadius);
        v("agentHeight", agentHeight);
        v("agentMaxClimb", agentMaxClimb);
        v("agentMaxSlope", agentMaxSlope);
        v("cellSize", cellSize);
        v("cellHeight", cellHeight);
        v("minRegionArea", minRegionArea);
        v("mergeRegionArea", mergeRegionArea);
        v("maxEdgeLength", maxEdgeLength);
        v("maxEdgeError", maxEdgeError);
        v("vertsPerPoly", vertsPerPoly);
        v("detailSampleDistance", detailSampleDistance);
        v("detailSampleMaxError", detailSampleMaxError);
        v("partition", partition);
        v("queryExtent", queryExtent);
    }
};

/// The project's navigation build settings, one entry per agent type; the first entry is the
/// default agent.
class NavSettings : public Asset {
public:
    std::vector<NavBuildSettings> agents{NavBuildSettings{}};

    template <class V> void Visit(V& v) { v("agents", agents); }

    /// Rejects an empty list and any entry out of range.
    bool OnLoaded(std::string& error) override;

    /// Entry `index`, or null when there is none.
    const NavBuildSettings* Agent(int index) const;

    /// Reads and checks a settings file. On failure `out` is unchanged and `error` names the
    /// file and the bad value.
    static bool TryLoad(const std::string& path, NavSettings& out, std::string& error);

    /// The settings surfaces use. Starts with the built-in defaults (one agent) until
    /// `LoadProject` succeeds.
    static const NavSettings& Project();
    /// Replaces the project settings with the file's; on failure logs an error and keeps them.
    static bool LoadProject(const std::string& path);
    static void SetProject(const NavSettings& settings);
};

}  // namespace engine
