// Queries: sphere and box overlaps in 3D, the ray against a horizontal plane, the 2D ray.
#include <cmath>

#include "PhysicsFixture.h"

namespace tr::test {
namespace {

using engine::Vector3;

// Small scenes are built with the fixture's helpers, then queried, and the returned counts are
// compared with ones worked out by hand. AddBox and AddSphere sync the world themselves, so a
// query can follow the set-up without a frame; a transform moved afterwards is seen only once a
// step or SyncMovedBody has carried it over. The caller owns the hit buffer, and the returned
// count tells how many of its slots were filled. The plane test needs neither scene nor world, so
// it does without the fixture.
TEST_F(PhysicsTest, QuerySphereChecksHeightAndTheExactShape) {
    engine::SceneObject* crate = Make("crate", {0.f, 0.5f, 0.f});
    AddBox(crate, {1.f, 1.f, 1.f});  // y from 0 to 1
    engine::SceneObject* diamond = Make("diamond", {5.f, 0.5f, 0.f});
    // The turn is set before AddBox so that the sync in there already carries it. Turned by 45
    // degrees, the unit box points its corners along x and z, reaching 0.5 * sqrt(2) = 0.707 from
    // the centre.
    diamond->GetTransform().SetEulerAngles({0.f, 45.f, 0.f});
    AddBox(diamond, {1.f, 1.f, 1.f});
    struct Case {
        Vector3 center;
        float radius;
        int expected;
    };
    // Worked distances: the fourth centre is 0.3 past the crate's side on both x and z, so the
    // corner is 0.3 * 1.414 = 0.424 away, more than the radius 0.35. The fifth is 0.6 off the
    // diamond's centre on both axes; the face lies where the offsets add up to 0.707, which leaves
    // (1.2 - 0.707) / 1.414 = 0.35, more than the radius 0.2.
    const Case cases[] = {
        {{0.f, 0.5f, 0.f}, 0.1f, 1},   // inside
        {{0.f, 1.3f, 0.f}, 0.2f, 0},   // above the crate: the 2D footprint would say yes
        {{0.f, 1.15f, 0.f}, 0.2f, 1},  // just touching its top
        {{0.8f, 0.5f, 0.8f}, 0.35f, 0},// near the corner: inside the bounds, outside the box
        {{5.6f, 0.5f, 0.6f}, 0.2f, 0}, // in the turned box's bounds, off its faces
        {{5.6f, 0.5f, 0.f}, 0.2f, 1},  // at its corner tip (0.707 from the centre)
    };
    engine::Collider* hits[8];
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.center.x << "," << c.center.y << "," << c.center.z);
        EXPECT_EQ(world->QuerySphere(c.center, c.radius, hits), c.expected);
    }
}

// The posts stand on a unit circle 0.5 radians apart. The last is at 5.5, short of a full turn
// (6.28), so no two share a place, and the query radius of 2 takes in the whole ring.
TEST_F(PhysicsTest, QuerySphereFillsAtMostTheBufferWithDistinctColliders) {
    for (int i = 0; i < 12; ++i) {
        engine::SceneObject* o = Make("post" + std::to_string(i), {std::cos(i * 0.5f), 0.5f, std::sin(i * 0.5f)});
        AddSphere(o, 0.3f);
    }
    engine::Collider* hits[8] = {};
    int n = world->QuerySphere({0.f, 0.5f, 0.f}, 2.f, hits);
    EXPECT_EQ(n, 8);
    // The count alone would still be 8 if one collider had been written twice, so the entries are
    // compared pair by pair.
    for (int i = 0; i < n; ++i)
        for (int j = i + 1; j < n; ++j) EXPECT_NE(hits[i], hits[j]);
    engine::Collider* many[32] = {};
    EXPECT_EQ(world->QuerySphere({0.f, 0.5f, 0.f}, 2.f, many), 12);
    // With no slots the answer is 0 although twelve posts match: the result counts stored hits,
    // not matches.
    EXPECT_EQ(world->QuerySphere({0.f, 0.5f, 0.f}, 2.f, std::span<engine::Collider*>()), 0);
}

// Both boxes have the same place and size and differ only in layer and trigger flag, so a change
// in the count can only come from the filter.
TEST_F(PhysicsTest, QuerySphereFiltersLayersAndTriggers) {
    int wallLayer = engine::Layers::NameToLayer("Wall");
    engine::SceneObject* wall = Make("wall", {0.f, 0.5f, 0.f}, wallLayer);
    AddBox(wall, {1.f, 1.f, 1.f});
    engine::SceneObject* zone = Make("zone", {0.f, 0.5f, 0.f});
    AddBox(zone, {1.f, 1.f, 1.f}, true);
    engine::Collider* hits[4];
    EXPECT_EQ(world->QuerySphere({0.f, 0.5f, 0.f}, 0.1f, hits), 2);
    EXPECT_EQ(world->QuerySphere({0.f, 0.5f, 0.f}, 0.1f, hits, engine::Layers::ALL, false), 1);
    // This one must be an ASSERT: with no hit, the next line would read a slot that this call
    // never filled.
    ASSERT_EQ(world->QuerySphere({0.f, 0.5f, 0.f}, 0.1f, hits, engine::Layers::GetMask("Wall")), 1);
    EXPECT_EQ(hits[0]->Name(), "wall");
    // Switched-off colliders are not found; the static entry point reads the current scene's world.
    wall->SetActive(false);
    // No step runs after SetActive, so the wall has to vanish from queries at once. The one hit
    // left is the trigger zone, which the default arguments include.
    EXPECT_EQ(engine::Physics::QuerySphere({0.f, 0.5f, 0.f}, 0.1f, hits), 1);
    // The zone still covers this point, so the zeros here come from the negative radius and the
    // NaN centre, not from an empty scene.
    EXPECT_EQ(world->QuerySphere({0.f, 0.5f, 0.f}, -1.f, hits), 0);
    EXPECT_EQ(world->QuerySphere({NAN, 0.5f, 0.f}, 1.f, hits), 0);
}

TEST_F(PhysicsTest, QuerySphereSeesMovedCollidersAfterTheStep) {
    engine::SceneObject* crate = Make("crate", {0.f, 0.5f, 0.f});
    AddBox(crate, {1.f, 1.f, 1.f});
    // This comes after AddBox has synced, so the world still holds the crate at the origin until
    // the step below. Both places are queried, to catch an old entry left behind.
    crate->GetTransform().SetPosition({10.f, 0.5f, 0.f});
    engine::Collider* hits[2];
    Steps(1);
    EXPECT_EQ(world->QuerySphere({10.f, 0.5f, 0.f}, 0.1f, hits), 1);
    EXPECT_EQ(world->QuerySphere({0.f, 0.5f, 0.f}, 0.1f, hits), 0);
}

TEST_F(PhysicsTest, ABodyMovedByHandIsSeenWhereItStandsOnceSynced) {
    // The body's own collider and one on a child object both go with it; a body switched off
    // meanwhile is left alone (no crash, nothing synced).
    engine::RigidBody* ball = Ball("ball", {0.f, 0.5f, 0.f});
    engine::SceneObject* arm = scene.CreateObject("arm", &ball->GetTransform());
    // The offset is local, so moving the ball to x = 10 puts the arm at (10, 0.5, 3) without
    // touching the arm's own transform.
    arm->GetTransform().SetLocalPosition({0.f, 0.f, 3.f});
    AddSphere(arm, 0.25f);
    engine::Collider* hits[4];
    ball->GetTransform().SetPosition({10.f, 0.5f, 0.f});
    // Syncs this one body without running a step, so the four queries below test the sync alone.
    world->SyncMovedBody(*ball);
    EXPECT_EQ(world->QuerySphere({10.f, 0.5f, 0.f}, 0.1f, hits), 1);
    EXPECT_EQ(world->QuerySphere({10.f, 0.5f, 3.f}, 0.1f, hits), 1);
    EXPECT_EQ(world->QuerySphere({0.f, 0.5f, 0.f}, 0.1f, hits), 0);
    EXPECT_EQ(world->QuerySphere({0.f, 0.5f, 3.f}, 0.1f, hits), 0);
    Steps(1);
    EXPECT_NEAR(ball->Position().x, 10.f, 1e-3f) << "the physics body went too, not only what queries see";

    ball->SetEnabled(false);
    ball->GetTransform().SetPosition({20.f, 0.5f, 0.f});
    world->SyncMovedBody(*ball);
    // Nothing may turn up at x = 20, since the call above had to skip the disabled body.
    EXPECT_EQ(world->QuerySphere({20.f, 0.5f, 0.f}, 0.1f, hits), 0);
}

TEST_F(PhysicsTest, QueryBoxOverlapsBoundsInThreeDimensionsOnTheAskedLayers) {
    const int wallLayer = engine::Layers::NameToLayer("Wall");
    AddBox(Make("crate", {0.f, 0.5f, 0.f}), {1.f, 1.f, 1.f});               // y 0..1
    AddBox(Make("wall", {3.f, 1.f, 0.f}, wallLayer), {0.5f, 2.f, 4.f});     // y 0..2
    AddBox(Make("zone", {0.f, 0.5f, 0.f}), {3.f, 1.f, 3.f}, true);          // a trigger round the crate
    AddBox(Make("floor", {0.f, -0.1f, 0.f}), {20.f, 0.2f, 20.f});           // y -0.2..0
    struct Case {
        const char* name;
        engine::Aabb box;
        std::uint32_t mask;
        bool triggers;
        int expected;
    };
    const std::uint32_t walls = engine::Layers::GetMask("Wall");
    // The last case misses everything: the wall spans x 2.75 to 3.25 and the box starts at 3.5,
    // the zone ends at x = 1.5, and the floor's top at y = 0 lies below the box's 0.5.
    const Case cases[] = {
        {"over the crate, above its top", {{-0.2f, 1.2f, -0.2f}, {0.2f, 1.5f, 0.2f}}, engine::Layers::ALL, false, 0},
        {"at the crate's top, with the trigger", {{-0.2f, 0.9f, -0.2f}, {0.2f, 1.5f, 0.2f}}, engine::Layers::ALL, true, 2},
        {"down to the floor, solids only", {{-0.2f, -0.05f, -0.2f}, {0.2f, 0.3f, 0.2f}}, engine::Layers::ALL, false, 2},
        {"across everything", {{-5.f, -1.f, -5.f}, {5.f, 3.f, 5.f}}, engine::Layers::ALL, true, 4},
        {"across everything, walls only", {{-5.f, -1.f, -5.f}, {5.f, 3.f, 5.f}}, walls, true, 1},
        {"beside the wall", {{3.5f, 0.5f, -1.f}, {4.f, 1.5f, 1.f}}, engine::Layers::ALL, true, 0},
    };
    engine::Collider* hits[8];
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(world->QueryBox(c.box, hits, c.mask, c.triggers), c.expected);
    }
    // A full buffer says so by its count; a bad box finds nothing.
    const engine::Aabb all{{-5.f, -1.f, -5.f}, {5.f, 3.f, 5.f}};
    // Four colliders meet this box but the span offers three slots. A count equal to the buffer
    // size therefore means there may be more.
    EXPECT_EQ(world->QueryBox(all, std::span<engine::Collider*>(hits, 3)), 3);
    EXPECT_EQ(world->QueryBox({{NAN, 0.f, 0.f}, {1.f, 1.f, 1.f}}, hits), 0);
}

TEST(RaycastPlane, CrossesTheHorizontalPlaneWhenItCan) {
    struct Case {
        Vector3 origin, direction;
        float planeY;
        bool hits;
        Vector3 point;
    };
    // Expected points follow from t = (planeY - origin.y) / direction.y. In the second case t =
    // -10 / -2 = 5, so x = 1 + 5 * 1 = 6; in the third t = -6 / -1 = 6, so z = 6. A t of 0 still
    // counts as a hit.
    const Case cases[] = {
        {{0.f, 10.f, 0.f}, {0.f, -1.f, 0.f}, 0.f, true, {0.f, 0.f, 0.f}},
        {{1.f, 10.f, 2.f}, {1.f, -2.f, 0.f}, 0.f, true, {6.f, 0.f, 2.f}},    // not normalised
        {{0.f, 10.f, 0.f}, {0.f, -1.f, 1.f}, 4.f, true, {0.f, 4.f, 6.f}},
        {{0.f, 10.f, 0.f}, {0.f, 1.f, 0.f}, 0.f, false, {}},                  // points away
        {{0.f, 10.f, 0.f}, {1.f, 0.f, 0.f}, 0.f, false, {}},                  // parallel
        {{0.f, 10.f, 0.f}, {0.f, 0.f, 0.f}, 0.f, false, {}},                  // no direction
        {{0.f, 0.f, 0.f}, {0.f, 1.f, 0.f}, 0.f, true, {0.f, 0.f, 0.f}},       // starts on it
    };
    for (const Case& c : cases) {
        auto hit = engine::Physics::RaycastPlane(c.origin, c.direction, c.planeY);
        ASSERT_EQ(hit.has_value(), c.hits);
        if (!hit) continue;
        EXPECT_NEAR(hit->x, c.point.x, 1e-5f);
        // Compared exactly, unlike x and z: the hit must lie at the plane's height with no
        // rounding error.
        EXPECT_EQ(hit->y, c.planeY);
        EXPECT_NEAR(hit->z, c.point.z, 1e-5f);
    }
}

TEST_F(PhysicsTest, RaycastFindsTheNearestSolidCollider) {
    engine::SceneObject* near = Make("near", {0.f, 0.5f, 5.f});
    AddBox(near, {4.f, 1.f, 1.f});
    engine::SceneObject* far = Make("far", {0.f, 0.5f, 9.f});
    AddBox(far, {4.f, 1.f, 1.f});
    engine::SceneObject* zone = Make("zone", {0.f, 0.5f, 2.f});
    // The trigger stands between the origin and the near box, at z 1.5 to 2.5, so a ray that
    // stopped at triggers would report it first.
    AddBox(zone, {4.f, 1.f, 1.f}, true);
    auto hit = world->Raycast({0.f, 0.3f, 0.f}, {0.f, 0.f, 1.f}, 20.f);
    ASSERT_TRUE(hit.has_value());
    EXPECT_EQ(hit->collider->Name(), "near");
    // The near box is centred at z = 5 with half depth 0.5, so its front face is at 4.5.
    EXPECT_NEAR(hit->distance, 4.5f, 0.02f);
    EXPECT_NEAR(hit->normal.z, -1.f, 1e-4f);
    // The ray is cast in the ground plane, and the hit point takes its height from the ray's
    // origin.
    EXPECT_EQ(hit->point.y, 0.3f);
    // A length of 3 passes through the trigger but ends short of the face at 4.5. In the next
    // check the length is enough, but the boxes are on layer 0, not Wall.
    EXPECT_FALSE(world->Raycast({0.f, 0.3f, 0.f}, {0.f, 0.f, 1.f}, 3.f).has_value());
    EXPECT_FALSE(world->Raycast({0.f, 0.3f, 0.f}, {0.f, 0.f, 1.f}, 20.f, engine::Layers::GetMask("Wall")).has_value());
}

}  // namespace
}  // namespace tr::test
