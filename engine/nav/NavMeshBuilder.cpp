#include "engine/nav/NavMeshBuilder.h"

#include <cmath>
#include <cstring>
#include <list>
#include <type_traits>
#include <vector>

#include <DetourAlloc.h>
#include <DetourNavMeshBuilder.h>
#include <Recast.h>

namespace engine {

namespace {

// Recast reports its failures through the context; keep the first one for the message.
class BuildContext : public rcContext {
public:
    BuildContext() : rcContext(true) { enableTimer(false); }
    std::string firstError;

protected:
    void doLog(const rcLogCategory category, const char* msg, const int len) override {
        if (category == RC_LOG_ERROR && firstError.empty()) firstError.assign(msg, static_cast<size_t>(len));
    }
};

struct RecastFree {
    void operator()(rcHeightfield* p) const { rcFreeHeightField(p); }
    void operator()(rcCompactHeightfield* p) const { rcFreeCompactHeightfield(p); }
    void operator()(rcContourSet* p) const { rcFreeContourSet(p); }
    void operator()(rcPolyMesh* p) const { rcFreePolyMesh(p); }
    void operator()(rcPolyMeshDetail* p) const { rcFreePolyMeshDetail(p); }
};
template <class T> using RecastPtr = std::unique_ptr<T, RecastFree>;

// Our walkable area a is Recast area a + 1: Recast's area 0 means "not walkable".
unsigned char RecastArea(int area) {
    return area == NAV_AREA_NOT_WALKABLE ? RC_NULL_AREA : static_cast<unsigned char>(area + 1);
}

// Builds already made, by their whole input: a level retried, or a section laid out the same way
// again, gets its tile again without voxelising anything. The tile is the same bytes the build
// would make (Recast and Detour depend on nothing else), so paths come out the same.
struct CachedBuild {
    std::vector<float> vertices;
    std::vector<int> triangles;
    std::vector<int> areas;
    std::vector<unsigned char> settings;
    std::vector<unsigned char> tile;
    NavBuildStats stats;
};
constexpr size_t CACHED_BUILDS = 4;

// The settings' fields as bytes, in declaration order (a string is its length, then its text).
struct SettingsBytes {
    std::vector<unsigned char> bytes;
    void Append(const void* p, size_t n) {
        const auto* b = static_cast<const unsigned char*>(p);
        bytes.insert(bytes.end(), b, b + n);
    }
    template <class T> void operator()(const char*, const T& value) {
        if constexpr (std::is_same_v<T, std::string>) {
            const size_t n = value.size();
            Append(&n, sizeof n);
            Append(value.data(), n);
        } else {
            static_assert(std::is_trivially_copyable_v<T>);
            Append(&value, sizeof value);
        }
    }
};

std::vector<unsigned char> BytesOf(const NavBuildSettings& s) {
    NavBuildSettings copy = s;
    SettingsBytes out;
    copy.Visit(out);
    return std::move(out.bytes);
}

// Float arrays compared bit for bit: the build reads the values, not their equality.
bool SameBits(const std::vector<float>& a, const std::vector<float>& b) {
    return a.size() == b.size() && (a.empty() || std::memcmp(a.data(), b.data(), a.size() * sizeof(float)) == 0);
}

std::list<CachedBuild>& Cache() {
    static std::list<CachedBuild> cache;
    return cache;
}

bool Fail(BuildContext& ctx, std::string& error, const char* step) {
    error = std::string("navigation build failed while ") + step;
    if (!ctx.firstError.empty()) error += ": " + ctx.firstError;
    return false;
}

}  // namespace

// One function on purpose: its seven numbered steps are the build pipeline in the order it runs,
// each handing the next the grid settings and the intermediate it made (and freed on failure).
bool NavMeshBuilder::Build(const NavBuildInput& input, const NavBuildSettings& s, NavMeshData& out,
                           std::string& error, NavBuildStats* stats) {
    out.Clear();
    if (stats) *stats = NavBuildStats{};
    if (std::string problem = s.Validate(); !problem.empty()) {
        error = "bad navigation settings: " + problem;
        return false;
    }
    if (input.IsEmpty()) {
        error = "nothing to build the navigation mesh from";
        if (input.SkippedCount() > 0)
            error += " (" + std::to_string(input.SkippedCount()) + " piece(s) skipped, first: " + input.FirstProblem() + ")";
        return false;
    }

    std::vector<unsigned char> settingsBytes = BytesOf(s);
    std::list<CachedBuild>& cache = Cache();
    for (auto it = cache.begin(); it != cache.end(); ++it) {
        if (it->settings != settingsBytes || it->triangles != input.Triangles() || it->areas != input.Areas() ||
            !SameBits(it->vertices, input.Vertices()))
            continue;
        cache.splice(cache.begin(), cache, it);  // most recently used first
        const CachedBuild& hit = cache.front();
        auto* data = static_cast<unsigned char*>(dtAlloc(hit.tile.size(), DT_ALLOC_PERM));
        if (!data) {
            error = "out of memory for the navigation mesh";
            return false;
        }
        std::memcpy(data, hit.tile.data(), hit.tile.size());
        if (stats) *stats = hit.stats;
        return out.AdoptTile(data, static_cast<int>(hit.tile.size()), s, error);
    }

    const float* verts = input.Vertices().data();
    const int vertCount = static_cast<int>(input.Vertices().size() / 3);
    const int triCount = static_cast<int>(input.TriangleCount());

    // 1. Grid over the geometry's bounds, cell sizes converted to voxels.
    rcConfig cfg{};
    cfg.cs = s.cellSize;
    cfg.ch = s.cellHeight;
    rcCalcBounds(verts, vertCount, cfg.bmin, cfg.bmax);
    // Voxel tops are rounded up to whole cells from bmin. Starting the grid a hair above a
    // whole multiple of the cell height puts surfaces lying on such a multiple (the ground at
    // y = 0) exactly on a cell top, so the mesh sits on them rather than one cell above.
    cfg.bmin[1] = (std::floor(cfg.bmin[1] / cfg.ch) - 1.f) * cfg.ch + 0.01f * cfg.ch;
    const double cellsX = std::ceil((cfg.bmax[0] - cfg.bmin[0]) / cfg.cs);
    const double cellsZ = std::ceil((cfg.bmax[2] - cfg.bmin[2]) / cfg.cs);
    if (cellsX * cellsZ > static_cast<double>(MAX_GRID_CELLS)) {
        error = "the geometry covers " + std::to_string(static_cast<long long>(cellsX)) + " x " +
                std::to_string(static_cast<long long>(cellsZ)) + " cells, more than the navigation grid allows; raise cellSize";
        return false;
    }
    if ((cfg.bmax[1] - cfg.bmin[1]) / cfg.ch >= RC_SPAN_MAX_HEIGHT) {
        error = "the geometry is too tall for the navigation grid; raise cellHeight";
        return false;
    }
    rcCalcGridSize(cfg.bmin, cfg.bmax, cfg.cs, &cfg.width, &cfg.height);
    if (cfg.width <= 0 || cfg.height <= 0) {
        error = "the geometry is narrower than one navigation cell";
        return false;
    }
    cfg.walkableSlopeAngle = s.agentMaxSlope;
    cfg.walkableHeight = static_cast<int>(std::ceil(s.agentHeight / cfg.ch));
    cfg.walkableClimb = static_cast<int>(std::floor(s.agentMaxClimb / cfg.ch));
    cfg.walkableRadius = static_cast<int>(std::ceil(s.agentRadius / cfg.cs));
    cfg.maxEdgeLen = static_cast<int>(s.maxEdgeLength / cfg.cs);
    cfg.maxSimplificationError = s.maxEdgeError / cfg.cs;
    cfg.minRegionArea = static_cast<int>(s.minRegionArea / (cfg.cs * cfg.cs));
    cfg.mergeRegionArea = static_cast<int>(s.mergeRegionArea / (cfg.cs * cfg.cs));
    cfg.maxVertsPerPoly = s.vertsPerPoly;
    // Below about one cell the detail sampler does nothing useful; 0 keeps polygon corners only.
    cfg.detailSampleDist = s.detailSampleDistance < 0.9f * cfg.cs ? 0.f : s.detailSampleDistance;
    cfg.detailSampleMaxError = s.detailSampleMaxError;

    BuildContext ctx;

    // 2. Areas per triangle: too steep is solid but not walkable.
    std::vector<unsigned char> triAreas(static_cast<size_t>(triCount));
    const float cosSlope = std::cos(s.agentMaxSlope * math::DEG2RAD);
    const int* tris = input.Triangles().data();
    for (int t = 0; t < triCount; ++t) {
        const float* a = &verts[tris[t * 3] * 3];
        const float* b = &verts[tris[t * 3 + 1] * 3];
        const float* c = &verts[tris[t * 3 + 2] * 3];
        Vector3 n = glm::cross(Vector3(b[0] - a[0], b[1] - a[1], b[2] - a[2]), Vector3(c[0] - a[0], c[1] - a[1], c[2] - a[2]));
        float len = glm::length(n);
        bool walkable = len > 1e-12f && n.y / len > cosSlope;
        triAreas[static_cast<size_t>(t)] = walkable ? RecastArea(input.Areas()[static_cast<size_t>(t)]) : RC_NULL_AREA;
    }

    // 3. Voxelise and keep what an agent can stand on.
    RecastPtr<rcHeightfield> solid(rcAllocHeightfield());
    if (!solid || !rcCreateHeightfield(&ctx, *solid, cfg.width, cfg.height, cfg.bmin, cfg.bmax, cfg.cs, cfg.ch))
        return Fail(ctx, error, "creating the voxel grid");
    if (!rcRasterizeTriangles(&ctx, verts, vertCount, tris, triAreas.data(), triCount, *solid, cfg.walkableClimb))
        return Fail(ctx, error, "voxelising the geometry");
    rcFilterLowHangingWalkableObstacles(&ctx, cfg.walkableClimb, *solid);
    rcFilterLedgeSpans(&ctx, cfg.walkableHeight, cfg.walkableClimb, *solid);
    rcFilterWalkableLowHeightSpans(&ctx, cfg.walkableHeight, *solid);

    RecastPtr<rcCompactHeightfield> chf(rcAllocCompactHeightfield());
    if (!chf || !rcBuildCompactHeightfield(&ctx, cfg.walkableHeight, cfg.walkableClimb, *solid, *chf))
        return Fail(ctx, error, "compacting the voxel grid");
    solid.reset();
    if (cfg.walkableRadius > 0 && !rcErodeWalkableArea(&ctx, cfg.walkableRadius, *chf))
        return Fail(ctx, error, "keeping the agent's radius off the walls");

    // 4. Regions.
    bool regions = false;
    switch (s.partition) {
        case NavPartition::WATERSHED:
            regions = rcBuildDistanceField(&ctx, *chf) &&
                      rcBuildRegions(&ctx, *chf, 0, cfg.minRegionArea, cfg.mergeRegionArea);
            break;
        case NavPartition::MONOTONE:
            regions = rcBuildRegionsMonotone(&ctx, *chf, 0, cfg.minRegionArea, cfg.mergeRegionArea);
            break;
    }
    if (!regions) return Fail(ctx, error, "splitting the walkable area into regions");

    // 5. Outlines, polygons, height detail.
    RecastPtr<rcContourSet> contours(rcAllocContourSet());
    if (!contours || !rcBuildContours(&ctx, *chf, cfg.maxSimplificationError, cfg.maxEdgeLen, *contours))
        return Fail(ctx, error, "tracing the region outlines");
    RecastPtr<rcPolyMesh> poly(rcAllocPolyMesh());
    if (!poly || !rcBuildPolyMesh(&ctx, *contours, cfg.maxVertsPerPoly, *poly))
        return Fail(ctx, error, "making polygons");
    // Without sampling Detour triangulates the polygons itself, which is all a flat course
    // needs (Recast's own detail pass also misbehaves with a sample distance of 0).
    RecastPtr<rcPolyMeshDetail> detail;
    if (cfg.detailSampleDist > 0.f) {
        detail.reset(rcAllocPolyMeshDetail());
        if (!detail || !rcBuildPolyMeshDetail(&ctx, *poly, *chf, cfg.detailSampleDist, cfg.detailSampleMaxError, *detail))
            return Fail(ctx, error, "making the height detail");
    }
    chf.reset();
    contours.reset();

    if (stats) {
        stats->gridWidth = cfg.width;
        stats->gridHeight = cfg.height;
        stats->polygonCount = poly->npolys;
        stats->vertexCount = poly->nverts;
    }
    if (poly->npolys == 0) {
        error = "no walkable surface in the geometry (too small, too steep or covered for the agent)";
        return false;
    }
    if (poly->nverts >= 0xffff) {
        error = "the navigation mesh has too many vertices for one tile; raise cellSize";
        return false;
    }

    // 6. Back to our area numbers; each area is one flag bit, which query masks select.
    for (int i = 0; i < poly->npolys; ++i) {
        int area = poly->areas[i] - 1;
        poly->areas[i] = static_cast<unsigned char>(area);
        poly->flags[i] = static_cast<unsigned short>(1u << area);
    }

    // 7. One Detour tile.
    dtNavMeshCreateParams params{};
    params.verts = poly->verts;
    params.vertCount = poly->nverts;
    params.polys = poly->polys;
    params.polyAreas = poly->areas;
    params.polyFlags = poly->flags;
    params.polyCount = poly->npolys;
    params.nvp = poly->nvp;
    if (detail) {
        params.detailMeshes = detail->meshes;
        params.detailVerts = detail->verts;
        params.detailVertsCount = detail->nverts;
        params.detailTris = detail->tris;
        params.detailTriCount = detail->ntris;
    }
    params.walkableHeight = s.agentHeight;
    params.walkableRadius = s.agentRadius;
    params.walkableClimb = s.agentMaxClimb;
    rcVcopy(params.bmin, poly->bmin);
    rcVcopy(params.bmax, poly->bmax);
    params.cs = cfg.cs;
    params.ch = cfg.ch;
    params.buildBvTree = true;

    unsigned char* data = nullptr;
    int size = 0;
    if (!dtCreateNavMeshData(&params, &data, &size)) {
        error = "navigation build failed while making the Detour tile";
        return false;
    }
    CachedBuild made{input.Vertices(), input.Triangles(), input.Areas(), std::move(settingsBytes),
                     std::vector<unsigned char>(data, data + size), {}};
    made.stats.gridWidth = cfg.width;
    made.stats.gridHeight = cfg.height;
    made.stats.polygonCount = poly->npolys;
    made.stats.vertexCount = poly->nverts;
    if (!out.AdoptTile(data, size, s, error)) return false;
    cache.push_front(std::move(made));
    if (cache.size() > CACHED_BUILDS) cache.pop_back();
    return true;
}

}  // namespace engine
