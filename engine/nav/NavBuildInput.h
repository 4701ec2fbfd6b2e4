#pragma once
// The world-space geometry a navigation mesh is built from: triangles and oriented boxes, each
// with an area. Walkable areas are numbered 0..15 (bit `1 << area` of a query's area mask);
// NAV_AREA_NOT_WALKABLE marks solid geometry that blocks agents but is never walked on. Where
// surfaces of different areas lie at the same height, the higher area number wins.
// Bad pieces (non-finite coordinates, indices out of range, boxes with no surface, unknown
// areas) are skipped when added and counted; the first problem is kept for the build's message.
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "engine/core/Math.h"

namespace engine {

inline constexpr int NAV_AREA_NOT_WALKABLE = -1;
inline constexpr int NAV_MAX_AREAS = 16;
inline constexpr std::uint32_t NAV_ALL_AREAS = 0xFFFFFFFFu;

class NavBuildInput {
public:
    /// Adds the triangles `indices` (three per triangle) over `vertices` (world space).
    void AddTriangles(std::span<const Vector3> vertices, std::span<const int> indices, int area = 0);
    void AddTriangle(const Vector3& a, const Vector3& b, const Vector3& c, int area = 0);
    /// A box of half size `halfExtents` (>= 0 each) turned by `rotation` around `center`.
    /// A box flat in one axis (a rectangle) is kept; one with less than two non-zero extents is
    /// skipped as it has no surface.
    void AddBox(const Vector3& center, const Vector3& halfExtents, const Quaternion& rotation = math::Identity(),
                int area = 0);
    void Clear();

    size_t TriangleCount() const { return areas.size(); }
    bool IsEmpty() const { return areas.empty(); }
    /// Pieces skipped because they were bad, and the message about the first one.
    int SkippedCount() const { return skipped; }
    const std::string& FirstProblem() const { return firstProblem; }

    /// x, y, z per vertex; three vertex indices per triangle; one area per triangle.
    const std::vector<float>& Vertices() const { return vertices; }
    const std::vector<int>& Triangles() const { return triangles; }
    const std::vector<int>& Areas() const { return areas; }

    static bool IsValidArea(int area) { return area == NAV_AREA_NOT_WALKABLE || (area >= 0 && area < NAV_MAX_AREAS); }

private:
    void Skip(std::string problem);
    int PushVertex(const Vector3& v);

    std::vector<float> vertices;
    std::vector<int> triangles;
    std::vector<int> areas;
    int skipped = 0;
    std::string firstProblem;
};

}  // namespace engine
