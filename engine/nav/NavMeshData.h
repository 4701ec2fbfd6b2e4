#pragma once
// One built navigation mesh (a single Detour tile) with its query object. Made by
// NavMeshBuilder; answers path and position queries on its own, and NavMesh's static queries
// use every mesh registered with NavMesh. An empty mesh (never built, or a failed build) gives
// INVALID paths and no positions.
//
// Queries work in caller-owned results and fixed buffers held here: no allocation per query.
// Not thread-safe (the game runs on one thread).
#include <cstdint>
#include <memory>
#include <vector>

#include <DetourNavMesh.h>

#include "engine/core/Math.h"
#include "engine/nav/NavBuildInput.h"
#include "engine/nav/NavBuildSettings.h"
#include "engine/nav/NavMeshPath.h"

class dtNavMeshQuery;
class dtQueryFilter;

namespace engine {

class NavMeshData {
public:
    NavMeshData();
    ~NavMeshData();
    NavMeshData(const NavMeshData&) = delete;
    NavMeshData& operator=(const NavMeshData&) = delete;

    bool IsEmpty() const { return mesh == nullptr; }
    /// Drops the mesh (queries then give INVALID).
    void Clear();

    int PolygonCount() const { return polygonCount; }
    /// World bounds of the walkable polygons' corners; zero when empty.
    const Vector3& BoundsMin() const { return boundsMin; }
    const Vector3& BoundsMax() const { return boundsMax; }
    /// Settings the mesh was built with.
    const NavBuildSettings& Settings() const { return settings; }

    /// Path from `from` to `to` over the areas whose bit is set in `areaMask` (bits 0..15; the
    /// others select nothing). True when a path
    /// was found (COMPLETE or PARTIAL); false with an INVALID, empty path when either point is
    /// farther from the mesh than the settings' query extent, when the mask lets no area
    /// through, or when the mesh is empty.
    bool CalculatePath(const Vector3& from, const Vector3& to, std::uint32_t areaMask, NavMeshPath& path);

    /// Nearest point of the mesh within `maxDistance` of `point` (areas of `areaMask`).
    bool SamplePosition(const Vector3& point, float maxDistance, NavMeshHit& hit,
                        std::uint32_t areaMask = NAV_ALL_AREAS);

    /// True when `point` lies within the query extent of the mesh (areas of `areaMask`).
    bool IsOnMesh(const Vector3& point, std::uint32_t areaMask = NAV_ALL_AREAS);

private:
    friend class NavMeshBuilder;
    /// Takes ownership of Detour tile data made with dtAlloc; false (and empty) on failure.
    bool AdoptTile(unsigned char* data, int size, const NavBuildSettings& built, std::string& error);
    /// The point nearest to `target` on the polygons reachable from `startRef` through
    /// polygons that pass `filter`.
    bool NearestReachable(dtPolyRef startRef, const float* target, const dtQueryFilter& filter, dtPolyRef& bestRef,
                          float* bestPos);

    static constexpr int MAX_POLYS = 1024;

    struct Deleter {
        void operator()(unsigned char* data) const;
        void operator()(dtNavMesh* m) const;
        void operator()(dtNavMeshQuery* q) const;
    };
    // Declared first so that it outlives the mesh that reads it.
    std::unique_ptr<unsigned char, Deleter> tileData;
    std::unique_ptr<dtNavMesh, Deleter> mesh;
    std::unique_ptr<dtNavMeshQuery, Deleter> query;
    NavBuildSettings settings;
    int polygonCount = 0;
    Vector3 boundsMin{0.f};
    Vector3 boundsMax{0.f};
    // Flood fill over the polygons (partial paths), sized once per build.
    std::vector<std::uint32_t> visitMark;
    std::vector<dtPolyRef> frontier;
    std::uint32_t visitRound = 0;
    dtPolyRef polys[MAX_POLYS];                    // path corridor of the last query
    float straight[NavMeshPath::MAX_CORNERS * 3];  // corners of the last query
};

}  // namespace engine
