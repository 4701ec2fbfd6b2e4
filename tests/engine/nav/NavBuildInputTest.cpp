/*
 * Checks how NavBuildInput turns boxes and indexed triangles into flat vertex, index and area
 * arrays, and how it counts and reports what it refuses. The tests feed shapes in, then read the
 * arrays back through two small helpers that rebuild corners and face normals. Valid geometry has
 * to survive next to refused geometry, and faces have to be wound so that their normals point
 * outwards.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "engine/nav/NavBuildInput.h"

using engine::NavBuildInput;
using engine::Quaternion;
using engine::Vector3;

namespace {

constexpr float NaN = std::numeric_limits<float>::quiet_NaN();

// Vertices are packed as x, y, z floats, so vertex 2 starts at float 6.
Vector3 Vertex(const NavBuildInput& in, int index) {
    const auto& v = in.Vertices();
    return {v[index * 3], v[index * 3 + 1], v[index * 3 + 2]};
}

// The winding order decides the sign: corners (0,0,0), (0,0,1), (1,0,0) give (0,1,0), which is up.
// The result is not unit length, so normalize it before comparing it with a cosine.
Vector3 Normal(const NavBuildInput& in, size_t tri) {
    const auto& t = in.Triangles();
    Vector3 a = Vertex(in, t[tri * 3]), b = Vertex(in, t[tri * 3 + 1]), c = Vertex(in, t[tri * 3 + 2]);
    return glm::cross(b - a, c - a);
}

}  // namespace

struct BoxCase {
    const char* name;
    Vector3 halfExtents;
    Quaternion rotation;
    int area;
    size_t triangles;  // expected triangles added
    // Null means the box must be kept; the expected skip count, 0 or 1, follows from this.
    const char* problem;  // fragment of the message when skipped
};

TEST(NavBuildInput, BoxesAreCheckedAndTriangulated) {
    const Quaternion id = engine::math::Identity();
    const BoxCase cases[] = {
        {"solid box", {1, 1, 1}, id, 0, 12, nullptr},
        {"flat rectangle keeps top and bottom", {2, 0, 3}, id, 0, 4, nullptr},
        {"zero size", {0, 0, 0}, id, 0, 0, "no surface"},
        {"a line", {0, 0, 5}, id, 0, 0, "no surface"},
        {"negative size", {1, -1, 1}, id, 0, 0, "negative"},
        {"not finite", {1, NaN, 1}, id, 0, 0, "non-finite"},
        {"zero rotation", {1, 1, 1}, Quaternion(0, 0, 0, 0), 0, 0, "non-finite"},
        {"area too high", {1, 1, 1}, id, engine::NAV_MAX_AREAS, 0, "not a navigation area"},
        {"area below not walkable", {1, 1, 1}, id, -2, 0, "not a navigation area"},
        {"not walkable area", {1, 1, 1}, id, engine::NAV_AREA_NOT_WALKABLE, 12, nullptr},
    };
    for (const BoxCase& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh input per case keeps counts and the first message from carrying over.
        NavBuildInput in;
        in.AddBox({5, 1, 5}, c.halfExtents, c.rotation, c.area);
        EXPECT_EQ(in.TriangleCount(), c.triangles);
        EXPECT_EQ(in.SkippedCount(), c.problem ? 1 : 0);
        if (c.problem) {
            EXPECT_NE(in.FirstProblem().find(c.problem), std::string::npos) << in.FirstProblem();
        }
    }
}

TEST(NavBuildInput, BoxFacesPointOutwards) {
    // The build reads slopes from face normals: a turned box must still show its top upwards
    // and every face away from its centre.
    const Vector3 center(3, 2, -4);
    const Quaternion turns[] = {engine::math::Identity(), engine::math::Euler({0, 37, 0}), engine::math::Euler({20, 110, -15})};
    for (const Quaternion& q : turns) {
        NavBuildInput in;
        in.AddBox(center, {1.5f, 0.5f, 2.f}, q);
        ASSERT_EQ(in.TriangleCount(), 12u);
        int up = 0;
        for (size_t t = 0; t < in.TriangleCount(); ++t) {
            Vector3 n = glm::normalize(Normal(in, t));
            Vector3 faceVertex = Vertex(in, in.Triangles()[t * 3]);
            // Any point of a face gives the same dot product, the half extent along that face's
            // axis: 0.5 for the top, whatever the turn.
            EXPECT_GT(glm::dot(n, faceVertex - center), 0.f) << "triangle " << t;
            // Measured against the box's own turned up axis: the top gives about 1, sides 0, the
            // bottom -1, so just the top's two triangles count.
            if (glm::dot(n, q * Vector3(0, 1, 0)) > 0.99f) ++up;
        }
        EXPECT_EQ(up, 2);
    }
    NavBuildInput flat;
    flat.AddBox({0, 0, 0}, {2, 0, 2});
    int upwards = 0;
    // Only the sign matters here, so the normal stays unnormalized; each comparison adds 0 or 1.
    for (size_t t = 0; t < flat.TriangleCount(); ++t) upwards += Normal(flat, t).y > 0.f;
    EXPECT_EQ(upwards, 2);
}

TEST(NavBuildInput, BadTrianglesAreSkippedOthersKept) {
    const Vector3 verts[] = {{0, 0, 0}, {1, 0, 0}, {0, 0, 1}, {NaN, 0, 0}};
    NavBuildInput in;
    const int good[] = {0, 1, 2};
    const int outOfRange[] = {0, 1, 7};
    const int negative[] = {0, -1, 2};
    // Index 3 is in range, but that vertex has a NaN coordinate.
    const int notFinite[] = {0, 1, 3};
    const int notTriples[] = {0, 1};
    // This call comes first, so the message checked next can only be its own.
    in.AddTriangles(verts, outOfRange);
    EXPECT_NE(in.FirstProblem().find("outside"), std::string::npos) << in.FirstProblem();
    in.AddTriangles(verts, negative);
    in.AddTriangles(verts, notFinite);
    in.AddTriangles(verts, notTriples);
    in.AddTriangles(verts, good, 3);
    // One skip for each bad call, including the one whose index count is not a multiple of three.
    EXPECT_EQ(in.SkippedCount(), 4);
    ASSERT_EQ(in.TriangleCount(), 1u);
    EXPECT_EQ(in.Areas()[0], 3);
    // Only the vertices of kept triangles are stored.
    EXPECT_EQ(in.Vertices().size(), 9u);
    in.Clear();
    EXPECT_TRUE(in.IsEmpty());
    EXPECT_EQ(in.SkippedCount(), 0);
    EXPECT_TRUE(in.FirstProblem().empty());
}
