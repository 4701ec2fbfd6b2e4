// Procedural meshes: sizes, outward winding, composite descriptions and tubes.
#include <gtest/gtest.h>

#include <span>
#include <vector>

#include "engine/render/Mesh.h"
#include "engine/render/MeshRenderer.h"

using namespace engine;

namespace {
// Generated geometry is checked here as plain numbers, with nothing drawn. Meshes come from a
// single primitive, from a JSON description, or from a path of points, and the tests then read
// back their vertices, indices and bounds. Vertices exist only after a successful build, so the
// single-primitive helper builds before it returns and reports a failure without stopping the
// test. The winding and distance helpers turn "faces outwards" and "stays on the path" into sums
// over the triangle data. Tests that edit a mesh directly call MarkChanged before reading what is
// derived from it.
Mesh Single(PrimitiveShape shape, Vector3 position = Vector3(0.f), Vector3 rotation = Vector3(0.f),
            Vector3 scale = Vector3(1.f)) {
    Mesh m;
    MeshPrimitive p;
    p.shape = shape;
    p.position = position;
    p.rotation = rotation;
    p.scale = scale;
    m.primitives.push_back(p);
    std::string error;
    EXPECT_TRUE(m.Build(error)) << error;
    return m;
}

// Every triangle of a closed convex shape has an area (none collapsed at a pole), is wound
// counter-clockwise seen from outside, and agrees with its vertex normals.
void ExpectOutwardWinding(const Mesh& m, const Vector3& centre, const char* label) {
    const auto& v = m.Vertices();
    const auto& idx = m.Indices();
    // The loop reads indices three at a time, so a remainder would run past the end. A failed
    // ASSERT leaves only this helper; the calling test carries on with its next shape.
    ASSERT_EQ(idx.size() % 3, 0u) << label;
    int checked = 0;
    for (size_t i = 0; i < idx.size(); i += 3) {
        Vector3 a = v[idx[i]].position, b = v[idx[i + 1]].position, c = v[idx[i + 2]].position;
        // The cross product points to the side from which a, b, c run counter-clockwise, and its
        // length is twice the triangle's area.
        Vector3 face = glm::cross(b - a, c - a);
        if (glm::length(face) < 1e-7f) {
            ADD_FAILURE() << label << " triangle " << i / 3 << " has no area";
            continue;
        }
        // In a convex shape the way from an inside point to any triangle's middle leads outwards.
        // That is why `centre` must lie inside the shape and why this check does not suit concave
        // ones.
        Vector3 mid = (a + b + c) / 3.f;
        EXPECT_GT(glm::dot(face, mid - centre), 0.f) << label << " triangle " << i / 3 << " faces inwards";
        // Only the first corner's normal is compared; a positive dot product allows smooth normals
        // that lean away from the flat face.
        EXPECT_GT(glm::dot(face, v[idx[i]].normal), 0.f) << label << " triangle " << i / 3 << " disagrees with its normal";
        ++checked;
    }
    // An empty mesh would pass the loop without testing anything, so at least one triangle has to
    // have been measured.
    EXPECT_GT(checked, 0) << label;
}

// How far `p` lies from the polyline `path`.
float DistanceToPath(const Vector3& p, std::span<const Vector3> path) {
    // With fewer than two points there is no segment and this large value comes back, so an
    // upper-bound check fails instead of passing by accident.
    float best = 1e9f;
    for (size_t i = 0; i + 1 < path.size(); ++i) {
        Vector3 ab = path[i + 1] - path[i];
        // Projects p onto the segment as a fraction of its length. On a segment from x = 0 to x =
        // 2, a point at x = 3 gives 6 / 4 = 1.5, clamped to 1, so it is measured from the end
        // point. Neighbouring path points must differ, since the squared length is the divisor.
        float t = math::Clamp01(glm::dot(p - path[i], ab) / glm::dot(ab, ab));
        best = std::min(best, glm::length(p - (path[i] + ab * t)));
    }
    return best;
}

// Points on a circle of radius 3 at height 0.5, 0.15 radians apart, which puts neighbours about
// 0.45 units from each other. Arc(11) therefore sweeps 1.5 radians.
std::vector<Vector3> Arc(int points) {
    std::vector<Vector3> path;
    for (int i = 0; i < points; ++i) {
        float a = static_cast<float>(i) * 0.15f;
        path.push_back({std::sin(a) * 3.f, 0.5f, std::cos(a) * 3.f});
    }
    return path;
}
}  // namespace

TEST(ProceduralMesh, UnitShapesHaveTheirDocumentedBounds) {
    struct Case {
        PrimitiveShape shape;
        Vector3 min, max;
        const char* label;
    };
    const Case cases[] = {
        {PrimitiveShape::BOX, {-0.5f, -0.5f, -0.5f}, {0.5f, 0.5f, 0.5f}, "box"},
        {PrimitiveShape::CYLINDER, {-0.5f, -0.5f, -0.5f}, {0.5f, 0.5f, 0.5f}, "cylinder"},
        {PrimitiveShape::SPHERE, {-0.5f, -0.5f, -0.5f}, {0.5f, 0.5f, 0.5f}, "sphere"},
        {PrimitiveShape::CAPSULE, {-0.5f, -1.f, -0.5f}, {0.5f, 1.f, 0.5f}, "capsule"},
        {PrimitiveShape::PLANE, {-0.5f, 0.f, -0.5f}, {0.5f, 0.f, 0.5f}, "plane"},
        {PrimitiveShape::CONE, {-0.5f, -0.5f, -0.5f}, {0.5f, 0.5f, 0.5f}, "cone"},
    };
    for (const Case& c : cases) {
        Mesh m = Single(c.shape);
        for (int k = 0; k < 3; ++k) {
            // The tolerance leaves room for round shapes made of flat facets, whose vertices need
            // not land exactly on each axis.
            EXPECT_NEAR(m.BoundsMin()[k], c.min[k], 0.02f) << c.label << " axis " << k;
            EXPECT_NEAR(m.BoundsMax()[k], c.max[k], 0.02f) << c.label << " axis " << k;
        }
        for (const MeshVertex& v : m.Vertices()) EXPECT_NEAR(glm::length(v.normal), 1.f, 1e-4f) << c.label;
    }
}

// The plane is left out because it encloses nothing and so has no inside point to measure from.
TEST(ProceduralMesh, ClosedShapesAreWoundOutwardsEvenWhenPlacedAndMirroredByScale) {
    const PrimitiveShape closed[] = {PrimitiveShape::BOX, PrimitiveShape::CYLINDER, PrimitiveShape::SPHERE,
                                     PrimitiveShape::CAPSULE, PrimitiveShape::CONE};
    const char* names[] = {"box", "cylinder", "sphere", "capsule", "cone"};
    for (int i = 0; i < 5; ++i) {
        ExpectOutwardWinding(Single(closed[i]), Vector3(0.f), names[i]);
        // The same vector serves as position and as centre, since moving the shape moves its
        // inside point along with it.
        Vector3 at(2.f, 1.f, -3.f);
        ExpectOutwardWinding(Single(closed[i], at, {30.f, 45.f, 10.f}, {2.f, 0.5f, 1.f}), at, names[i]);
        // A negative scale mirrors the shape; the triangles must still face out.
        ExpectOutwardWinding(Single(closed[i], at, Vector3(0.f), {-1.f, 1.f, 1.f}), at, names[i]);
    }
}

// An open plane cannot go through the outward check, so the sign of each triangle's cross product
// along y is tested directly.
TEST(ProceduralMesh, PlaneFacesUp) {
    Mesh m = Single(PrimitiveShape::PLANE);
    const auto& v = m.Vertices();
    const auto& idx = m.Indices();
    ASSERT_EQ(idx.size(), 6u);
    for (size_t i = 0; i < idx.size(); i += 3) {
        Vector3 face = glm::cross(v[idx[i + 1]].position - v[idx[i]].position, v[idx[i + 2]].position - v[idx[i]].position);
        EXPECT_GT(face.y, 0.f);
    }
}

TEST(CompositeMesh, FromJsonPlacesAndColoursEachPart) {
    Mesh m;
    std::string error;
    // The two parts use different spellings on purpose: a shape by name or by number, a colour as
    // hex text or as three numbers. Both colour forms must end up with alpha 1.
    ASSERT_TRUE(Mesh::FromJson(Json::parse(R"({"primitives": [
        {"shape": "box", "color": "#FF0000"},
        {"shape": 2, "position": [0, 2, 0], "scale": [0.5, 0.5, 0.5], "color": [0, 0, 1]}]})"), m, error)) << error;
    ASSERT_EQ(m.primitives.size(), 2u);
    // The second part sits at height 2 with its half-height of 0.5 scaled by 0.5, so its top is at
    // 2 + 0.25 = 2.25. The lowest point, -0.5, belongs to the unscaled box.
    EXPECT_NEAR(m.BoundsMax().y, 2.25f, 1e-3f);
    EXPECT_NEAR(m.BoundsMin().y, -0.5f, 1e-3f);
    bool red = false, blue = false;
    for (const MeshVertex& v : m.Vertices()) {
        // Height alone tells the parts apart: the box ends at 0.5 and the upper part starts at
        // 1.75, so no vertex lies near 1.
        if (v.position.y > 1.f) {
            blue = true;
            EXPECT_EQ(v.color, Color(0, 0, 1, 1));
        } else {
            red = true;
            EXPECT_EQ(v.color, Color(1, 0, 0, 1));
        }
    }
    EXPECT_TRUE(red && blue);
}

TEST(CompositeMesh, BadDescriptionsNameTheFieldAndLeaveTheMeshEmpty) {
    struct Case {
        const char* json;
        const char* field;
    };
    const Case cases[] = {
        {R"({})", "/primitives"},
        {R"({"primitives": {}})", "/primitives"},
        {R"({"primitives": [{"position": [0, 0, 0]}]})", "/primitives/0/shape"},
        {R"({"primitives": [{"shape": "box"}, {"shape": "teapot"}]})", "/primitives/1/shape"},
        {R"({"primitives": [{"shape": 9}]})", "/primitives/0/shape"},
        {R"({"primitives": [{"shape": "box", "scale": [1, 1]}]})", "/primitives/0/scale"},
        {R"({"primitives": [{"shape": "sphere", "segments": 2}]})", "/primitives/0/segments"},
        {R"({"primitives": [7]})", "/primitives/0"},
    };
    for (const Case& c : cases) {
        // Starting from a built box matters: an empty mesh afterwards shows that the failed read
        // cleared it, not that it was empty all along.
        Mesh m = Single(PrimitiveShape::BOX);
        std::string error;
        EXPECT_FALSE(Mesh::FromJson(Json::parse(c.json), m, error)) << c.json;
        // The message has to contain the path of the offending field, with the part's index
        // counted from 0, so the second part's bad shape is reported under /primitives/1.
        EXPECT_NE(error.find(c.field), std::string::npos) << c.json << " -> " << error;
        EXPECT_TRUE(m.Vertices().empty()) << c.json;
        EXPECT_TRUE(m.Indices().empty()) << c.json;
    }
}

TEST(CoarserMesh, HalvesTheRoundPartsDownToTheFloorAndLeavesTheRestAlone) {
    // Segments wanted along the chain of coarser versions, from the mesh itself down; an empty
    // chain where the mesh has nothing to thin out.
    struct Case {
        const char* json;
        std::vector<int> roundSegments;
    };
    // Each step halves the segments but not below 6: 16 gives 8, then 4 is raised to 6. A count
    // already at or under 6 ends the chain. In the cone and sphere mesh the smaller count is
    // reported, while the cone's 32, 16, 8, 6 keeps the chain going for four levels.
    const Case cases[] = {
        {R"({"primitives": [{"shape": "sphere", "segments": 16}]})", {16, 8, 6}},
        {R"({"primitives": [{"shape": "capsule", "segments": 10}]})", {10, 6}},
        {R"({"primitives": [{"shape": "box"}, {"shape": "cylinder", "segments": 12}]})", {12, 6}},
        {R"({"primitives": [{"shape": "cone", "segments": 32}, {"shape": "sphere", "segments": 8}]})", {8, 6, 6, 6}},
        {R"({"primitives": [{"shape": "cylinder", "segments": 6}]})", {6}},
        {R"({"primitives": [{"shape": "sphere", "segments": 4}]})", {4}},
        {R"({"primitives": [{"shape": "box"}, {"shape": "plane"}]})", {0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.json);
        Mesh m;
        std::string error;
        ASSERT_TRUE(Mesh::FromJson(Json::parse(c.json), m, error)) << error;
        const Mesh* level = &m;
        for (size_t i = 0; i < c.roundSegments.size(); ++i) {
            // Running out of levels too early stops the test here, before the null pointer is
            // used.
            ASSERT_NE(level, nullptr) << "level " << i;
            EXPECT_EQ(level->RoundSegments(), c.roundSegments[i]) << "level " << i;
            const Mesh* next = level->Coarser();
            if (next) {
                // Fewer triangles at every step also means that the chain cannot go on for ever.
                EXPECT_LT(next->Indices().size(), level->Indices().size()) << "level " << i;
                // The same shape: its box moves by no more than a round part's sag.
                EXPECT_NEAR(next->BoundsMax().y, m.BoundsMax().y, 0.05f);
                EXPECT_NEAR(next->BoundsMin().y, m.BoundsMin().y, 0.05f);
                EXPECT_EQ(next->IsSingleConvexShape(), m.IsSingleConvexShape());
            }
            level = next;
        }
        // After the last expected entry `level` holds what the final Coarser call returned, which
        // must be null.
        EXPECT_EQ(level, nullptr) << "a coarser version past the end of the chain";
    }
}

TEST(CoarserMesh, FollowsTheMeshThroughRebuildsAndEndsWhenItsTrianglesAreEdited) {
    Mesh m = Single(PrimitiveShape::SPHERE);
    EXPECT_TRUE(m.IsSingleConvexShape());
    const Mesh* first = m.Coarser();
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->RoundSegments(), 8);
    // Asking twice must return the same object, not a fresh one for each call.
    EXPECT_EQ(m.Coarser(), first) << "kept while the mesh stays the same";
    m.primitives[0].segments = 32;
    std::string error;
    // A changed segment count reaches the triangles through Build. The coarser version is then
    // fetched again instead of reusing `first`, and has 32 / 2 = 16 segments.
    ASSERT_TRUE(m.Build(error)) << error;
    ASSERT_NE(m.Coarser(), nullptr);
    EXPECT_EQ(m.Coarser()->RoundSegments(), 16);
    // Triangles edited by hand no longer match the description: nothing to thin out.
    m.EditVertices()[0].position.x += 0.1f;
    m.MarkChanged();
    EXPECT_EQ(m.Coarser(), nullptr);
    EXPECT_EQ(m.RoundSegments(), 0);
    Mesh copy = Single(PrimitiveShape::CAPSULE);
    Mesh assigned;
    // Assignment must carry the description along with the triangles, or the assigned mesh would
    // have nothing to derive a coarser version from.
    assigned = copy;
    ASSERT_NE(assigned.Coarser(), nullptr);
    EXPECT_EQ(assigned.Coarser()->RoundSegments(), 8);
}

TEST(TubeMesh, FollowsThePathAtItsRadius) {
    Mesh m;
    const std::vector<Vector3> path = Arc(11);
    mesh_builder::AppendTube(m, path, 0.1f, 8, Color());
    m.MarkChanged();
    ASSERT_FALSE(m.Indices().empty());
    // Every vertex lies within the radius of the path (the round ends included).
    for (const MeshVertex& v : m.Vertices()) EXPECT_LE(DistanceToPath(v.position, path), 0.1f + 1e-4f);
    // The distance check looks at vertices only, so an index pointing past them needs a test of
    // its own.
    for (std::uint32_t i : m.Indices()) EXPECT_LT(i, m.Vertices().size());
    // A tube with fewer than two points adds nothing.
    Mesh empty;
    mesh_builder::AppendTube(empty, std::span<const Vector3>(path).first(1), 0.1f, 8, Color());
    EXPECT_TRUE(empty.Vertices().empty());
}

TEST(TubeRenderer, CastsALighterTubeAlongTheWholePathUntilGivenTrianglesOfItsOwn) {
    // An even count, an odd count and the shortest possible path: if points are skipped to make
    // the caster lighter, the last one must survive in each case.
    for (int points : {10, 11, 2}) {
        SCOPED_TRACE(points);
        const std::vector<Vector3> path = Arc(points);
        TubeRenderer tube;
        tube.SetPath(path, 0.1f, 12);
        const Mesh* drawn = tube.DrawnMesh();
        const Mesh* caster = tube.CasterMesh();
        ASSERT_NE(caster, drawn);
        ASSERT_FALSE(caster->Indices().empty());
        // The caster may have at most half as many indices as the drawn tube.
        EXPECT_LE(caster->Indices().size() * 2, drawn->Indices().size());
        // Within the radius of the path, reaching both of its ends: the same shadow.
        for (const MeshVertex& v : caster->Vertices()) EXPECT_LE(DistanceToPath(v.position, path), 0.1f + 1e-4f);
        // Staying near the path would also hold for a tube that stops short, so the bounds are
        // compared as well, to within a fifth of the radius.
        for (int axis = 0; axis < 3; ++axis) {
            EXPECT_NEAR(caster->BoundsMin()[axis], drawn->BoundsMin()[axis], 0.02f);
            EXPECT_NEAR(caster->BoundsMax()[axis], drawn->BoundsMax()[axis], 0.02f);
        }
    }
    // The path is set first so that a lighter caster could exist; triangles supplied afterwards
    // must replace it, and the drawn mesh then casts its own shadow.
    TubeRenderer tube;
    tube.SetPath(Arc(10), 0.1f, 12);
    const Vector3 positions[3] = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}, normals[3] = {{0, 0, 1}, {0, 0, 1}, {0, 0, 1}};
    const std::uint32_t indices[3] = {0, 1, 2};
    ASSERT_TRUE(tube.SetMesh(positions, normals, indices));
    EXPECT_EQ(tube.CasterMesh(), tube.DrawnMesh());
}

TEST(TubeRenderer, SetMeshRejectsInconsistentBuffers) {
    TubeRenderer tube;
    const Vector3 positions[3] = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}};
    const Vector3 normals[3] = {{0, 0, 1}, {0, 0, 1}, {0, 0, 1}};
    const std::uint32_t good[3] = {0, 1, 2};
    // Three positions allow the indices 0 to 2, so 3 is the first value out of range.
    const std::uint32_t outOfRange[3] = {0, 1, 3};
    const std::uint32_t partial[2] = {0, 1};
    ASSERT_TRUE(tube.SetMesh(positions, normals, good));
    EXPECT_EQ(tube.TubeMesh().Indices().size(), 3u);
    // Taken after the accepted mesh, so that the last check compares the rejections with the state
    // they replaced.
    std::uint64_t version = tube.TubeMesh().Version();
    EXPECT_FALSE(tube.SetMesh(positions, normals, outOfRange));
    EXPECT_TRUE(tube.TubeMesh().Indices().empty());
    EXPECT_FALSE(tube.SetMesh(positions, normals, partial));
    EXPECT_FALSE(tube.SetMesh(positions, std::span<const Vector3>(normals).first(2), good));
    EXPECT_GT(tube.TubeMesh().Version(), version) << "a rejected frame clears the tube, so the old one is not shown";
}

TEST(VerletRopeMesh, EightVerticesAndFourTrianglesPerNode) {
    Mesh m;
    VerletRopeRenderer::BuildRopeMesh(m, 3);
    EXPECT_EQ(m.Vertices().size(), 24u);
    ASSERT_EQ(m.Indices().size(), 36u);
    // Each node adds 12 indices, so the second node's begin at index 12 and refer to vertices 8 to
    // 15, one block of eight further on.
    const std::uint32_t second[12] = {8, 9, 10, 8, 11, 9, 12, 15, 14, 12, 13, 15};
    for (int k = 0; k < 12; ++k) EXPECT_EQ(m.Indices()[12 + static_cast<size_t>(k)], second[k]);
    // The builder is given a node count and no points, so the positions stay at zero; the rope's
    // nodes are supplied separately through SetPoints.
    for (const MeshVertex& v : m.Vertices()) EXPECT_EQ(v.position, Vector3(0.f));
}
