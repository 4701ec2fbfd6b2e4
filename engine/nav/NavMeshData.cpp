#include "engine/nav/NavMeshData.h"

#include <algorithm>
#include <cmath>

#include <DetourCommon.h>
#include <DetourAlloc.h>
#include <DetourNavMeshQuery.h>
#include <DetourStatus.h>

#include "engine/nav/NavMesh.h"

namespace engine {

namespace {

// A* search nodes: a 30 x 150 course has a few hundred polygons, so this leaves ample room
// for the corridor while keeping the query object small.
constexpr int MAX_SEARCH_NODES = 2048;

bool Finite(const Vector3& v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }

dtQueryFilter MakeFilter(std::uint32_t areaMask) {
    dtQueryFilter filter;
    // Each area sets its own polygon flag bit, so the area mask is the include mask.
    filter.setIncludeFlags(static_cast<unsigned short>(areaMask & 0xFFFFu));
    filter.setExcludeFlags(0);
    return filter;
}

// Detour's nearest-polygon search clamps the search box to the tile and does not check that
// the point it returns lies in the box, so a point far above or below the mesh would still
// snap onto it; the box test here makes the search extent a real limit.
bool FindNearest(const dtNavMeshQuery& query, const Vector3& point, const float* extent, const dtQueryFilter& filter,
                 dtPolyRef& ref, float* nearest) {
    ref = 0;
    if (dtStatusFailed(query.findNearestPoly(&point.x, extent, &filter, &ref, nearest)) || !ref) return false;
    for (int i = 0; i < 3; ++i)
        if (std::fabs(nearest[i] - (&point.x)[i]) > extent[i] * 1.0001f) return false;
    return true;
}

}  // namespace

void NavMeshData::Deleter::operator()(unsigned char* data) const { dtFree(data); }
void NavMeshData::Deleter::operator()(dtNavMesh* m) const { dtFreeNavMesh(m); }
void NavMeshData::Deleter::operator()(dtNavMeshQuery* q) const { dtFreeNavMeshQuery(q); }

NavMeshData::NavMeshData() = default;

NavMeshData::~NavMeshData() { NavMesh::Remove(*this); }

void NavMeshData::Clear() {
    query.reset();
    mesh.reset();
    tileData.reset();
    polygonCount = 0;
    boundsMin = boundsMax = Vector3(0.f);
}

bool NavMeshData::AdoptTile(unsigned char* data, int size, const NavBuildSettings& built, std::string& error) {
    Clear();
    // The tile data stays ours (the mesh does not free it), so no failure below can leak it.
    std::unique_ptr<unsigned char, Deleter> ownedData(data);
    std::unique_ptr<dtNavMesh, Deleter> m(dtAllocNavMesh());
    if (!m) {
        error = "out of memory for the navigation mesh";
        return false;
    }
    if (dtStatusFailed(m->init(data, size, 0))) {
        error = "the navigation mesh rejected its tile";
        return false;
    }
    std::unique_ptr<dtNavMeshQuery, Deleter> q(dtAllocNavMeshQuery());
    if (!q || dtStatusFailed(q->init(m.get(), MAX_SEARCH_NODES))) {
        error = "the navigation query could not be set up";
        return false;
    }
    const dtNavMesh* cm = m.get();
    const dtMeshTile* tile = cm->getTile(0);
    if (!tile || !tile->header || tile->header->polyCount == 0) {
        error = "the navigation mesh has no polygons";
        return false;
    }
    polygonCount = tile->header->polyCount;
    // The tile's own bounds are the voxel grid's; the corners tell where agents can be.
    boundsMin = Vector3(INFINITY);
    boundsMax = Vector3(-INFINITY);
    for (int i = 0; i < tile->header->vertCount; ++i) {
        Vector3 v(tile->verts[i * 3], tile->verts[i * 3 + 1], tile->verts[i * 3 + 2]);
        boundsMin = glm::min(boundsMin, v);
        boundsMax = glm::max(boundsMax, v);
    }
    visitMark.assign(static_cast<size_t>(polygonCount), 0);
    frontier.assign(static_cast<size_t>(polygonCount), 0);
    visitRound = 0;
    settings = built;
    tileData = std::move(ownedData);
    mesh = std::move(m);
    query = std::move(q);
    return true;
}

bool NavMeshData::CalculatePath(const Vector3& from, const Vector3& to, std::uint32_t areaMask, NavMeshPath& path) {
    path.Clear();
    if (IsEmpty() || !Finite(from) || !Finite(to)) return false;
    const dtQueryFilter filter = MakeFilter(areaMask);
    if (filter.getIncludeFlags() == 0) return false;

    const float* extent = &settings.queryExtent.x;
    dtPolyRef startRef = 0, endRef = 0;
    float startPos[3], endPos[3];
    if (!FindNearest(*query, from, extent, filter, startRef, startPos)) return false;
    if (!FindNearest(*query, to, extent, filter, endRef, endPos)) return false;

    int polyCount = 0;
    dtStatus status = query->findPath(startRef, endRef, startPos, endPos, &filter, polys, &polyCount, MAX_POLYS);
    if (dtStatusFailed(status) || polyCount == 0) return false;

    // Detour flags a partial corridor itself (target unreachable, or the node pool ran out);
    // the last-polygon check covers a corridor cut by the buffer without that flag.
    bool partial = dtStatusDetail(status, DT_PARTIAL_RESULT) || polys[polyCount - 1] != endRef;
    float goal[3] = {endPos[0], endPos[1], endPos[2]};
    if (partial) {
        // Detour's partial corridor ends at the polygon whose entry edge came closest, which
        // can be far from the point nearest to the target; lead to that point instead.
        dtPolyRef bestRef = 0;
        if (NearestReachable(startRef, endPos, filter, bestRef, goal) && bestRef != polys[polyCount - 1]) {
            status = query->findPath(startRef, bestRef, startPos, goal, &filter, polys, &polyCount, MAX_POLYS);
            if (dtStatusFailed(status) || polyCount == 0) return false;
        }
        float target[3] = {goal[0], goal[1], goal[2]};
        query->closestPointOnPoly(polys[polyCount - 1], target, goal, nullptr);
    }

    int cornerCount = 0;
    status = query->findStraightPath(startPos, goal, polys, polyCount, straight, nullptr, nullptr, &cornerCount,
                                     NavMeshPath::MAX_CORNERS, 0);
    if (dtStatusFailed(status) || cornerCount == 0) return false;
    if (dtStatusDetail(status, DT_BUFFER_TOO_SMALL)) partial = true;

    std::vector<Vector3>& corners = path.MutableCorners();
    for (int i = 0; i < cornerCount; ++i) corners.emplace_back(straight[i * 3], straight[i * 3 + 1], straight[i * 3 + 2]);
    // Detour merges a start and end that coincide; a path always lists both.
    if (cornerCount == 1) corners.push_back(corners.front());
    path.SetStatus(partial ? NavMeshPathStatus::PARTIAL : NavMeshPathStatus::COMPLETE);
    return true;
}

bool NavMeshData::NearestReachable(dtPolyRef startRef, const float* target, const dtQueryFilter& filter,
                                   dtPolyRef& bestRef, float* bestPos) {
    if (++visitRound == 0) {  // wrapped: old marks could read as this round's
        std::fill(visitMark.begin(), visitMark.end(), 0);
        visitRound = 1;
    }
    const dtNavMesh& nav = *mesh;
    float bestDistance = INFINITY;
    size_t head = 0, tail = 0;
    visitMark[nav.decodePolyIdPoly(startRef)] = visitRound;
    frontier[tail++] = startRef;
    while (head < tail) {
        dtPolyRef ref = frontier[head++];
        float closest[3];
        if (dtStatusSucceed(query->closestPointOnPoly(ref, target, closest, nullptr))) {
            float d = dtVdistSqr(closest, target);
            if (d < bestDistance) {
                bestDistance = d;
                bestRef = ref;
                dtVcopy(bestPos, closest);
            }
        }
        const dtMeshTile* tile = nullptr;
        const dtPoly* poly = nullptr;
        nav.getTileAndPolyByRefUnsafe(ref, &tile, &poly);
        for (unsigned int i = poly->firstLink; i != DT_NULL_LINK; i = tile->links[i].next) {
            dtPolyRef next = tile->links[i].ref;
            if (!next) continue;
            const dtMeshTile* nextTile = nullptr;
            const dtPoly* nextPoly = nullptr;
            nav.getTileAndPolyByRefUnsafe(next, &nextTile, &nextPoly);
            unsigned int index = nav.decodePolyIdPoly(next);
            if (index >= visitMark.size() || visitMark[index] == visitRound) continue;
            // Detour's own filter test is not exported by the library; this is the same test.
            if ((nextPoly->flags & filter.getIncludeFlags()) == 0 || (nextPoly->flags & filter.getExcludeFlags()) != 0)
                continue;
            visitMark[index] = visitRound;
            frontier[tail++] = next;
        }
    }
    return bestRef != 0;
}

bool NavMeshData::SamplePosition(const Vector3& point, float maxDistance, NavMeshHit& hit, std::uint32_t areaMask) {
    hit = NavMeshHit{};
    if (IsEmpty() || !Finite(point) || !std::isfinite(maxDistance) || maxDistance < 0.f) return false;
    const dtQueryFilter filter = MakeFilter(areaMask);
    if (filter.getIncludeFlags() == 0) return false;
    const float extent[3] = {maxDistance, maxDistance, maxDistance};
    dtPolyRef ref = 0;
    float nearest[3];
    if (!FindNearest(*query, point, extent, filter, ref, nearest)) return false;
    Vector3 p(nearest[0], nearest[1], nearest[2]);
    float distance = glm::length(p - point);
    // The search box reaches farther than the sphere in its corners.
    if (distance > maxDistance) return false;
    unsigned char area = 0;
    mesh->getPolyArea(ref, &area);
    hit.position = p;
    hit.distance = distance;
    hit.area = area;
    hit.hit = true;
    return true;
}

bool NavMeshData::IsOnMesh(const Vector3& point, std::uint32_t areaMask) {
    if (IsEmpty() || !Finite(point)) return false;
    const dtQueryFilter filter = MakeFilter(areaMask);
    if (filter.getIncludeFlags() == 0) return false;
    dtPolyRef ref = 0;
    float nearest[3];
    return FindNearest(*query, point, &settings.queryExtent.x, filter, ref, nearest);
}

}  // namespace engine
