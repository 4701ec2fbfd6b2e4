/*
 * Collects world geometry into three flat arrays: vertex floats, three indices per triangle and
 * one area per triangle. Input is checked before it is stored, and a bad piece goes to Skip, so
 * the pieces around it are still added. Boxes are broken into triangles here, which leaves the
 * reader of the arrays with one kind of geometry. Indices count from the start of the whole input,
 * not of the call that added them.
 */
#include "engine/nav/NavBuildInput.h"

#include <cmath>

namespace engine {

namespace {

bool Finite(const Vector3& v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }

std::string AreaProblem(int area) {
    return "area " + std::to_string(area) + " is not a navigation area (0.." + std::to_string(NAV_MAX_AREAS - 1) +
           " or not walkable)";
}

}  // namespace

// The message is stored only while the count is still 0; Clear resets both, so the next problem is
// recorded again.
void NavBuildInput::Skip(std::string problem) {
    if (skipped++ == 0) firstProblem = std::move(problem);
}

// The index is taken before the push: with 12 floats stored, the new vertex gets index 4.
int NavBuildInput::PushVertex(const Vector3& v) {
    int index = static_cast<int>(vertices.size() / 3);
    vertices.push_back(v.x);
    vertices.push_back(v.y);
    vertices.push_back(v.z);
    return index;
}

void NavBuildInput::AddTriangle(const Vector3& a, const Vector3& b, const Vector3& c, int area) {
    const Vector3 v[3] = {a, b, c};
    const int idx[3] = {0, 1, 2};
    AddTriangles(v, idx, area);
}

void NavBuildInput::AddTriangles(std::span<const Vector3> verts, std::span<const int> indices, int area) {
    if (!IsValidArea(area)) {
        Skip(AreaProblem(area));
        return;
    }
    // A list of 7 indices is refused whole and counts as one skipped piece.
    if (indices.size() % 3 != 0) {
        Skip("triangle index list of " + std::to_string(indices.size()) + " entries is not a multiple of 3");
        return;
    }
    // Copy only the vertices the triangles use, each once, so a big shared vertex list with a
    // few triangles costs little.
    std::vector<int> remap(verts.size(), -1);
    for (size_t t = 0; t < indices.size(); t += 3) {
        bool ok = true;
        // Stops at the first bad corner, so a triangle counts as one skip however many corners are
        // bad. The range test must come before the vertex is read.
        for (size_t k = 0; k < 3 && ok; ++k) {
            int i = indices[t + k];
            ok = i >= 0 && static_cast<size_t>(i) < verts.size();
            if (!ok) Skip("triangle index " + std::to_string(i) + " is outside the " + std::to_string(verts.size()) + " vertices");
            else if (!Finite(verts[static_cast<size_t>(i)])) {
                ok = false;
                Skip("triangle vertex " + std::to_string(i) + " is not a finite point");
            }
        }
        // All three corners are checked before any is stored, so a rejected triangle leaves
        // neither stray vertices nor a partial index triple.
        if (!ok) continue;
        for (size_t k = 0; k < 3; ++k) {
            size_t i = static_cast<size_t>(indices[t + k]);
            // With 10 vertices already stored, triangles (5, 9, 2) and (5, 2, 7) become (10, 11,
            // 12) and (10, 12, 13): corners 5 and 2 are reused.
            if (remap[i] < 0) remap[i] = PushVertex(verts[i]);
            triangles.push_back(remap[i]);
        }
        areas.push_back(area);
    }
}

void NavBuildInput::AddBox(const Vector3& center, const Vector3& halfExtents, const Quaternion& rotation, int area) {
    if (!IsValidArea(area)) {
        Skip(AreaProblem(area));
        return;
    }
    // The length test rejects a near-zero quaternion, which has no direction to normalize.
    const bool finiteRotation = std::isfinite(rotation.x) && std::isfinite(rotation.y) && std::isfinite(rotation.z) &&
                                std::isfinite(rotation.w) && glm::dot(rotation, rotation) > 1e-12f;
    if (!Finite(center) || !Finite(halfExtents) || !finiteRotation) {
        Skip("box with a non-finite center, size or rotation");
        return;
    }
    if (halfExtents.x < 0.f || halfExtents.y < 0.f || halfExtents.z < 0.f) {
        Skip("box with a negative size");
        return;
    }
    // Each comparison adds 0 or 1: extents (2, 0, 3) give 2 and pass as a rectangle, (2, 0, 0)
    // gives 1 and is skipped.
    int nonZero = (halfExtents.x > 0.f) + (halfExtents.y > 0.f) + (halfExtents.z > 0.f);
    if (nonZero < 2) {
        Skip("box with no surface (zero size in two or more axes)");
        return;
    }
    const Quaternion q = glm::normalize(rotation);
    Vector3 corner[8];
    // The bits of i pick the signs of x, y and z: corner 5 (binary 101) lies at +x, -y, +z.
    for (int i = 0; i < 8; ++i) {
        Vector3 local((i & 1) ? halfExtents.x : -halfExtents.x, (i & 2) ? halfExtents.y : -halfExtents.y,
                      (i & 4) ? halfExtents.z : -halfExtents.z);
        corner[i] = center + q * local;
    }
    // Faces as corner quads with their outward axis. The winding is chosen per face so that its
    // normal points out of the box: the build reads the slope from the normal, and a flat box
    // (a rectangle) must still have a face looking up.
    struct Face { int a, b, c, d; Vector3 axis; };
    // Corners run around each quad, so a and c are always diagonal; {1, 3, 7, 5} are the four with
    // bit 0 set, the +x side.
    static constexpr Face FACES[6] = {
        {0, 2, 6, 4, {-1, 0, 0}}, {1, 3, 7, 5, {1, 0, 0}}, {0, 1, 5, 4, {0, -1, 0}},
        {2, 3, 7, 6, {0, 1, 0}},  {0, 1, 3, 2, {0, 0, -1}}, {4, 5, 7, 6, {0, 0, 1}},
    };
    int idx[8];
    for (int i = 0; i < 8; ++i) idx[i] = PushVertex(corner[i]);
    for (const Face& f : FACES) {
        // A face with no area (the sides of a flat box) adds nothing to the voxels.
        Vector3 e0 = corner[f.b] - corner[f.a], e1 = corner[f.d] - corner[f.a];
        Vector3 n = glm::cross(e0, e1);
        // The squared length of n is the squared face area. A box with zero y extent loses its
        // four sides here and keeps top and bottom, 4 triangles in all.
        if (glm::dot(n, n) <= 1e-12f) continue;
        // For an unrotated box with half extents 1, face {0, 2, 6, 4} has edges (0, 2, 0) and (0,
        // 0, 2), so n is (4, 0, 0). Its axis is -x, the dot product is -4, and swapping b and d
        // turns the normal outward. The stored axis is needed because the top and bottom of a flat
        // box share the same positions.
        bool flip = glm::dot(n, q * f.axis) < 0.f;
        int quad[4] = {idx[f.a], idx[f.b], idx[f.c], idx[f.d]};
        if (flip) std::swap(quad[1], quad[3]);
        triangles.insert(triangles.end(), {quad[0], quad[1], quad[2], quad[0], quad[2], quad[3]});
        // The quad was split along a-c into two triangles, and areas must keep one entry per
        // triangle.
        areas.push_back(area);
        areas.push_back(area);
    }
}

void NavBuildInput::Clear() {
    vertices.clear();
    triangles.clear();
    areas.clear();
    skipped = 0;
    firstProblem.clear();
}

}  // namespace engine
