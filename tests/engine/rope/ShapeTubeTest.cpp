// Collider shapes' push-out queries, filters, and the tube mesh built along a rope.
#include "RopeWorld.h"
#include "engine/core/Log.h"
#include "engine/render/MeshRenderer.h"
#include "engine/rope/RopeTube.h"

namespace ropetest {
namespace {

// Checks three layers that build on each other: one collider shape queried directly, the filter
// pair test, then ropes stepped or drawn in a world. Each test builds its own RopeWorld, so
// nothing carries over between cases. The shape cases are a table of points with the normal and
// depth expected for them. The tube tests first call the mesh builder by itself, then the
// component that rebuilds a mesh and passes it to a renderer, so a failure in the first kind
// points at geometry and in the second at frame order or ownership.
struct ShapeCase {
    const char* name;
    lumo::ShapeKind kind;
    Vector3 euler;      // owner's rotation, degrees
    Vector3 point;
    bool hit;
    Vector3 normal;
    float depth;
};

class RopeShapes : public ::testing::TestWithParam<ShapeCase> {};

TEST_P(RopeShapes, PushOutOfASphereOfRadiusPointOne) {
    const ShapeCase c = GetParam();
    RopeWorld w;
    auto* wrapper = w.Anchor({0.f, 1.f, 0.f});
    wrapper->GetTransform().SetEulerAngles(c.euler);
    wrapper->shape = c.kind;
    wrapper->size = {2.f, 2.f, 4.f};  // box
    wrapper->radius = 0.5f;           // sphere, capsule
    wrapper->height = 3.f;            // capsule along y: segment from y = 0 to y = 2
    // Rotation, kind and sizes are all in place before this call, so the shape queried below
    // reflects them.
    wrapper->UpdateWorldShape();
    Vector3 n(0.f);
    float depth = 0.f;
    ASSERT_NE(wrapper->Shape(), nullptr);
    EXPECT_EQ(wrapper->Shape()->Penetration(c.point, 0.1f, n, depth), c.hit);
    // Rows that expect a miss leave normal and depth at zero as fillers, so neither is compared
    // for them.
    if (c.hit) {
        EXPECT_NEAR(glm::length(n - c.normal), 0.f, 1e-4f);
        EXPECT_NEAR(depth, c.depth, 1e-4f);
    }
}

// Depth is the shape's extent plus the query radius 0.1, less the point's distance. BoxFaceTouch:
// 1 + 0.1 - 1.05 = 0.05. From inside, the way out to the nearest face is added: 1.8 lies 0.2 under
// the top at 2, giving 0.3. Turned by 90 degrees, the half length 2 lies on x: 2 + 0.1 - 1.95 =
// 0.15. At the sphere's centre no direction stands out, and straight up is expected.
INSTANTIATE_TEST_SUITE_P(
    Cases, RopeShapes,
    ::testing::Values(
        ShapeCase{"BoxFaceTouch", lumo::ShapeKind::BOX, {}, {1.05f, 1.f, 0.f}, true, {1, 0, 0}, 0.05f},
        ShapeCase{"BoxClear", lumo::ShapeKind::BOX, {}, {1.2f, 1.f, 0.f}, false, {}, 0.f},
        ShapeCase{"BoxInsideNearestFace", lumo::ShapeKind::BOX, {}, {0.f, 1.8f, 0.f}, true, {0, 1, 0}, 0.3f},
        ShapeCase{"BoxTurnedLongSideOnX", lumo::ShapeKind::BOX, {0.f, 90.f, 0.f}, {1.95f, 1.f, 0.f}, true, {1, 0, 0}, 0.15f},
        ShapeCase{"SphereSide", lumo::ShapeKind::SPHERE, {}, {0.f, 1.f, 0.55f}, true, {0, 0, 1}, 0.05f},
        ShapeCase{"SphereCentre", lumo::ShapeKind::SPHERE, {}, {0.f, 1.f, 0.f}, true, {0, 1, 0}, 0.6f},
        ShapeCase{"CapsuleSide", lumo::ShapeKind::CAPSULE, {}, {0.55f, 1.9f, 0.f}, true, {1, 0, 0}, 0.05f},
        ShapeCase{"CapsuleBeyondTip", lumo::ShapeKind::CAPSULE, {}, {0.f, 2.7f, 0.f}, false, {}, 0.f}),
    [](const auto& tp) { return std::string(tp.param.name); });

TEST(RopeFilters, CategoriesAndMasksMustAgreeBothWays) {
    const lumo::Filter a = lumo::MakeFilter(0x1, 0x2);
    const lumo::Filter b = lumo::MakeFilter(0x2, 0x1);
    const lumo::Filter deaf = lumo::MakeFilter(0x2, 0x0);
    EXPECT_TRUE(lumo::FiltersCollide(a, b));
    // a's mask 0x2 accepts deaf's category 0x2, but deaf's mask is empty, so one willing side is
    // not enough.
    EXPECT_FALSE(lumo::FiltersCollide(a, deaf));
    EXPECT_FALSE(lumo::FiltersCollide(a, a));
    EXPECT_TRUE(lumo::FiltersCollide(lumo::DEFAULT_FILTER, lumo::DEFAULT_FILTER));
}

TEST(RopeFilters, AFilteredOutSolidDoesNotTouchTheRope) {
    RopeWorld w;
    // Without gravity the rope stays on its line through the ball's centre; sagging could carry it
    // out and fail the test for another reason.
    w.solver->gravity = Vector3(0.f);
    auto* ball = w.Anchor({0.f, 1.f, 0.f});
    ball->shape = lumo::ShapeKind::SPHERE;
    ball->radius = 0.5f;
    ball->filter = lumo::MakeFilter(0x4, 0x4);  // only touches category 4; rope particles are 1
    lumo::Rope* rope = w.Line({-2.f, 1.f, 0.f}, {2.f, 1.f, 0.f});
    w.Run(0.2f);
    bool inside = false;
    // One particle within the radius is enough: a ball that did collide would have pushed them all
    // out to its surface.
    for (int i : rope->Elements()) inside |= glm::length(rope->ParticleWorldPosition(i) - Vector3(0, 1, 0)) < 0.5f;
    EXPECT_TRUE(inside);
}

class RopeTubeThickness : public ::testing::TestWithParam<float> {};

TEST_P(RopeTubeThickness, RingsScaleWithTheThicknessFactor) {
    RopeWorld w;
    lumo::Rope* rope = w.Line({0, 1, 0}, {2, 1, 0});
    lumo::TubeMesh mesh;
    const float scale = GetParam();
    lumo::BuildTube(*rope, scale, 6, mesh);
    const size_t n = static_cast<size_t>(rope->ParticleCount());
    ASSERT_EQ(mesh.positions.size(), n * 6);
    ASSERT_EQ(mesh.normals.size(), n * 6);
    // Each of the n - 1 gaps between rings has 6 sides of two triangles, six indices a side: 5
    // particles would give 4 * 6 * 6 = 144.
    EXPECT_EQ(mesh.indices.size(), (n - 1) * 6 * 6);
    // Stops the test on a bad index, since the winding check below reads positions and normals
    // through these.
    for (std::uint32_t i : mesh.indices) ASSERT_LT(i, mesh.positions.size());
    // Counter-clockwise seen from outside: the renderer culls the other side.
    for (size_t t = 0; t + 2 < mesh.indices.size(); t += 3) {
        const Vector3& a = mesh.positions[mesh.indices[t]];
        // The cross product of two edges points to the side from which the triangle runs
        // counter-clockwise. The strict comparison also rejects triangles without area.
        const Vector3 facing = glm::cross(mesh.positions[mesh.indices[t + 1]] - a, mesh.positions[mesh.indices[t + 2]] - a);
        ASSERT_GT(glm::dot(facing, mesh.normals[mesh.indices[t]]), 0.f) << "triangle " << t / 3 << " faces into the tube";
    }
    for (size_t k = 0; k < n; ++k) {
        const Vector3 centre = rope->ParticleWorldPosition(rope->Elements()[k]);
        for (size_t s = 0; s < 6; ++s) {
            // Vertices are stored ring by ring in element order, so side s of ring k is at k * 6 +
            // s.
            const Vector3& p = mesh.positions[k * 6 + s];
            EXPECT_NEAR(glm::length(p - centre), 0.05f * scale, 1e-5f);
            EXPECT_NEAR(glm::dot(mesh.normals[k * 6 + s], Vector3(1, 0, 0)), 0.f, 1e-5f);  // ring across the rope
        }
    }
}

// With 0.05 as the radius at factor 1, these expect rings of 0.05, 0.1 and 0.025.
INSTANTIATE_TEST_SUITE_P(Scales, RopeTubeThickness, ::testing::Values(1.f, 2.f, 0.5f));

TEST(RopeTube, CoincidentParticlesAndEmptyRopesGiveFiniteMeshes) {
    RopeWorld w;
    auto* obj = w.scene.CreateObject("Cable", &w.solver->GetTransform());
    auto* rope = obj->AddComponent<lumo::Rope>();
    auto* tube = obj->AddComponent<lumo::RopeTube>();
    // The rope has no blueprint yet, so this rebuild covers the empty case.
    tube->Rebuild();
    EXPECT_TRUE(tube->Mesh().positions.empty());
    // Three equal points give the tube no direction to follow, where normalising a zero-length
    // difference would yield NaN.
    rope->SetBlueprint(w.Blueprint({{1, 1, 1}, {1, 1, 1}, {1, 1, 1}}));
    tube->thicknessScale = 3.f;
    tube->Rebuild();
    // One ring of 8 vertices for each of the three particles, even though they coincide.
    ASSERT_EQ(tube->Mesh().positions.size(), 3u * 8u);
    for (const Vector3& p : tube->Mesh().positions) {
        ASSERT_TRUE(std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z));
        // The rings keep their full radius around the shared point: 0.05 * 3 = 0.15.
        EXPECT_NEAR(glm::length(p - Vector3(1, 1, 1)), 0.15f, 1e-5f);
    }
}

TEST(RopeTube, HandsItsMeshToTheTubeRendererOnItsObject) {
    RopeWorld w;
    lumo::Rope* rope = w.Line({0, 1, 0}, {2, 1, 0});
    auto* tube = rope->GetSceneObject().AddComponent<lumo::RopeTube>();
    auto* drawn = rope->GetSceneObject().AddComponent<engine::TubeRenderer>();
    w.scene.Frame(0.02f);  // rebuilt after the frame's updates
    // Without this, two empty meshes would pass the comparison below.
    ASSERT_FALSE(tube->Mesh().positions.empty());
    const engine::Mesh& shown = drawn->TubeMesh();
    ASSERT_EQ(shown.Vertices().size(), tube->Mesh().positions.size());
    EXPECT_EQ(shown.Indices(), tube->Mesh().indices);
    for (size_t i = 0; i < shown.Vertices().size(); ++i) {
        ASSERT_EQ(shown.Vertices()[i].position, tube->Mesh().positions[i]);
        ASSERT_EQ(shown.Vertices()[i].normal, tube->Mesh().normals[i]);
    }
    // A rope that goes away leaves nothing drawn behind it.
    engine::SceneObject::Destroy(rope);
    // The removal is checked after a further frame, with the renderer still alive on the object.
    w.scene.Frame(0.02f);
    EXPECT_TRUE(drawn->TubeMesh().Vertices().empty());
}

TEST(RopeTube, FollowsItsRopeAfterEachFrameOnlyWhileTheScenesPicturesAreDrawn) {
    struct Case {
        bool drawn;
        bool followed;  // the tube moved with the rope
    };
    for (const Case c : {Case{true, true}, Case{false, false}}) {
        RopeWorld w;
        lumo::Rope* rope = w.Line({0, 1, 0}, {2, 1, 0});
        auto* tube = rope->GetSceneObject().AddComponent<lumo::RopeTube>();
        w.scene.Frame(0.02f);
        ASSERT_FALSE(tube->Mesh().positions.empty());
        // Taken by value: a reference into the mesh would change with the next rebuild and hide
        // the movement.
        const Vector3 before = tube->Mesh().positions.front();
        w.scene.SetPicturesDrawn(c.drawn);
        // Lifts the rope's first particle from y = 1 to 5, so the first ring has to move if the
        // tube is rebuilt.
        w.solver->SetPosition(rope->SolverIndices().front(), {0, 5, 0});
        w.scene.Frame(0.02f);
        EXPECT_EQ(tube->Mesh().positions.front() != before, c.followed) << "drawn " << c.drawn;
        // Asked for, it is rebuilt all the same.
        tube->Rebuild();
        EXPECT_NE(tube->Mesh().positions.front(), before) << "drawn " << c.drawn;
    }
}

}  // namespace
}  // namespace ropetest
