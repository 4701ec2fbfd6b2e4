// Collider shapes: fixtures in the 2D world, floor colliders, degenerate sizes, world-space
// shapes and bounds, triangles, and copies made from templates.
#include <cmath>

#include "PhysicsFixture.h"
#include "engine/core/Instantiate.h"
#include "engine/core/Log.h"
#include "engine/core/TypeRegistry.h"

namespace tr::test {
namespace {

using engine::Vector3;

// The tolerance is absolute and applies to each axis on its own, so a failure names the axis that
// is off.
void ExpectNear(const Vector3& a, const Vector3& b, float tol = 1e-4f) {
    EXPECT_NEAR(a.x, b.x, tol);
    EXPECT_NEAR(a.y, b.y, tol);
    EXPECT_NEAR(a.z, b.z, tol);
}

TEST_F(PhysicsTest, FloorCollidersStayOutOfThe2DWorldButAnswerOverlaps) {
    engine::SceneObject* ground = Make("ground", {0.f, -0.5f, 0.f}, engine::Layers::NameToLayer("Ground"));
    // The top is at -0.5 + 1 / 2 = 0, level with the ground plane, which makes it a floor. With a
    // fixture it would be a solid 20 x 20 square around the ball's starting point.
    auto* floor = AddBox(ground, {20.f, 1.f, 20.f});
    engine::SceneObject* step = Make("step", {0.f, 0.f, 5.f});
    auto* raised = AddBox(step, {20.f, 0.2f, 1.f});  // top at 0.1: above the tolerance, a wall
    EXPECT_TRUE(floor->IsFloor());
    EXPECT_EQ(floor->FixtureCount(), 0);
    EXPECT_FALSE(raised->IsFloor());
    EXPECT_EQ(raised->FixtureCount(), 1);

    engine::RigidBody* rb = Ball("racer", {0.f, 0.f, 0.f});
    rb->SetVelocity({0.f, 0.f, 6.f});
    Steps(50);
    Vector3 p = rb->GetTransform().Position();
    // The step's near face is at 5 - 0.5 = 4.5, and the ball's centre stops half a unit before it.
    EXPECT_NEAR(p.z, 4.f, 0.05f);  // walked freely over the ground, stopped by the raised step

    engine::Collider* hits[4];
    // The sphere reaches down to 0.05 - 0.1 = -0.05, just below the floor's top, at a spot away
    // from the ball and the step. Floors must be found here although they have no fixture.
    int n = world->QuerySphere({3.f, 0.05f, -3.f}, 0.1f, hits, engine::Layers::GetMask("Ground"));
    ASSERT_EQ(n, 1);
    EXPECT_EQ(hits[0], floor);
}

TEST_F(PhysicsTest, FloorColliderRaisedByCodeJoinsThe2DWorld) {
    engine::SceneObject* plate = Make("plate", {0.f, -0.5f, 0.f});
    auto* box = AddBox(plate, {2.f, 1.f, 2.f});
    ASSERT_EQ(box->FixtureCount(), 0);
    // Lifts the top from 0 to 0.5 + 0.5 = 1, so the box is no longer a floor. The fixture is
    // expected after the next step, not at the moment of the move.
    plate->GetTransform().SetPosition({0.f, 0.5f, 0.f});
    Steps(1);
    EXPECT_EQ(box->FixtureCount(), 1);
}

// A name for the test and a function that puts one collider without usable size on the given
// object. `make` is a plain function pointer, so the lambdas below cannot capture anything.
struct DegenerateCase {
    const char* name;
    engine::Collider* (*make)(engine::SceneObject&);
};

// gtest finds this by argument lookup and prints the name; without it, the struct would show up as
// raw bytes.
void PrintTo(const DegenerateCase& c, std::ostream* os) { *os << c.name; }

class DegenerateCollider : public PhysicsTest, public ::testing::WithParamInterface<DegenerateCase> {};

TEST_P(DegenerateCollider, GetsNoFixtureAWarningOnceAndNoNaN) {
    engine::LogCapture log;
    engine::SceneObject* o = Make("odd", {1.f, 0.f, 1.f});
    auto* rb = o->AddComponent<engine::RigidBody>();
    engine::Collider* c = GetParam().make(*o);
    Sync();
    EXPECT_EQ(c->FixtureCount(), 0);
    rb->SetVelocity({1.f, 0.f, 0.f});
    c->GetTransform().SetEulerAngles({0.f, 10.f, 0.f});  // re-synced every step from now on
    Steps(5);
    c->SetEnabled(false);
    // Switching off and on gives the collider another chance to build its shape, and to repeat the
    // warning.
    c->SetEnabled(true);
    Steps(5);
    // One warning in all, across the first sync, ten steps with a turned transform and the
    // re-enabling; a warning at each attempt would flood the log.
    EXPECT_EQ(log.Count(engine::LogLevel::WARNING, "no size"), 1);
    Vector3 p = o->GetTransform().Position();
    EXPECT_TRUE(std::isfinite(p.x) && std::isfinite(p.z));
    // Two runs of five steps at a speed of 1 make 10 * STEP. A shape without area must not stop
    // the body or turn its position into NaN.
    EXPECT_NEAR(p.x, 1.f + 10 * STEP, 1e-3f);  // the body still moves
    engine::Aabb b = c->Bounds();
    EXPECT_TRUE(std::isfinite(b.min.x) && std::isfinite(b.max.z));
}

INSTANTIATE_TEST_SUITE_P(
    Shapes, DegenerateCollider,
    ::testing::Values(
        DegenerateCase{"ZeroBox",
                       [](engine::SceneObject& o) -> engine::Collider* {
                           auto* b = o.AddComponent<engine::BoxCollider>();
                           b->size = Vector3(0.f);
                           return b;
                       }},
        DegenerateCase{"FlatBoxStandingUp",
                       [](engine::SceneObject& o) -> engine::Collider* {
                           auto* b = o.AddComponent<engine::BoxCollider>();
                           // Seen from above this is 2 wide and 0 deep. The 2D world works in x
                           // and z, so its height does not help and no area is left for a fixture.
                           b->size = Vector3(2.f, 2.f, 0.f);
                           return b;
                       }},
        DegenerateCase{"ZeroSphere",
                       [](engine::SceneObject& o) -> engine::Collider* {
                           auto* s = o.AddComponent<engine::SphereCollider>();
                           s->radius = 0.f;
                           return s;
                       }},
        DegenerateCase{"ZeroCapsule",
                       [](engine::SceneObject& o) -> engine::Collider* {
                           auto* c = o.AddComponent<engine::CapsuleCollider>();
                           c->radius = 0.f;
                           c->height = 0.f;
                           return c;
                       }},
        DegenerateCase{"ZeroScale", [](engine::SceneObject& o) -> engine::Collider* {
                           // The sphere keeps its default radius; the scale alone takes the size
                           // away. It is set before the collider is added.
                           o.GetTransform().SetLocalScale(Vector3(0.f));
                           return o.AddComponent<engine::SphereCollider>();
                       }}),
    [](const auto& param) { return std::string(param.param.name); });

// A collider under a given rotation and scale, with the number of 2D fixtures and the world bounds
// it must come to. Angles are in degrees.
struct ShapeCase {
    const char* name;
    engine::Collider* (*make)(engine::SceneObject&);
    Vector3 euler;
    Vector3 scale;
    int fixtures;
    Vector3 boundsMin, boundsMax;  // relative to the object's position
};

void PrintTo(const ShapeCase& c, std::ostream* os) { *os << c.name; }

// A parameterized fixture has one parameter type, so these cases need a class of their own beside
// DegenerateCollider.
class ColliderShape : public PhysicsTest, public ::testing::WithParamInterface<ShapeCase> {};

TEST_P(ColliderShape, GivesItsFixturesAndWorldBounds) {
    const ShapeCase& tc = GetParam();
    engine::SceneObject* o = scene.CreateObject("shape");
    // Away from the origin on each axis, so bounds that forget the position fail. The whole
    // transform is set before the collider is made.
    o->GetTransform().SetPosition({10.f, 1.f, -4.f});
    o->GetTransform().SetEulerAngles(tc.euler);
    o->GetTransform().SetLocalScale(tc.scale);
    engine::Collider* c = tc.make(*o);
    Sync();
    EXPECT_EQ(c->FixtureCount(), tc.fixtures);
    engine::Aabb b = c->Bounds();
    ExpectNear(b.min, Vector3(10.f, 1.f, -4.f) + tc.boundsMin);
    ExpectNear(b.max, Vector3(10.f, 1.f, -4.f) + tc.boundsMax);
}

// Cases that set no fields rest on the component defaults. BoxScaled turns a unit box into half
// sizes 1, 1.5 and 2, the scale of -4 counting by its magnitude. A sphere has to stay round, so
// its radius of 0.5 is multiplied by the largest scale, 3, giving 1.5 on all axes. An upright
// capsule is a single circle from above, while its bounds still show the full height of 2.
INSTANTIATE_TEST_SUITE_P(
    Shapes, ColliderShape,
    ::testing::Values(
        ShapeCase{"BoxTurned90",
                  [](engine::SceneObject& o) -> engine::Collider* {
                      auto* b = o.AddComponent<engine::BoxCollider>();
                      b->size = {4.f, 2.f, 1.f};
                      // A turn of 90 about y takes local x to -z, so the centre lands at z = -1
                      // and the side of length 4 runs along z: from -1 - 2 = -3 to -1 + 2 = 1. The
                      // depth of 1 becomes x from -0.5 to 0.5.
                      b->center = {1.f, 0.f, 0.f};
                      return b;
                  },
                  {0.f, 90.f, 0.f}, Vector3(1.f), 1, {-0.5f, -1.f, -3.f}, {0.5f, 1.f, 1.f}},
        ShapeCase{"BoxScaled",
                  [](engine::SceneObject& o) -> engine::Collider* { return o.AddComponent<engine::BoxCollider>(); },
                  {0.f, 0.f, 0.f}, {2.f, 3.f, -4.f}, 1, {-1.f, -1.5f, -2.f}, {1.f, 1.5f, 2.f}},
        ShapeCase{"SphereScaledByLargestAxis",
                  [](engine::SceneObject& o) -> engine::Collider* { return o.AddComponent<engine::SphereCollider>(); },
                  {0.f, 0.f, 0.f}, {1.f, 3.f, 1.f}, 1, {-1.5f, -1.5f, -1.5f}, {1.5f, 1.5f, 1.5f}},
        ShapeCase{"UprightCapsuleIsACircle",
                  [](engine::SceneObject& o) -> engine::Collider* { return o.AddComponent<engine::CapsuleCollider>(); },
                  {0.f, 0.f, 0.f}, Vector3(1.f), 1, {-0.5f, -1.f, -0.5f}, {0.5f, 1.f, 0.5f}},
        ShapeCase{"LyingCapsuleIsABoxAndTwoCircles",
                  [](engine::SceneObject& o) -> engine::Collider* {
                      auto* c = o.AddComponent<engine::CapsuleCollider>();
                      c->direction = engine::CapsuleCollider::Direction::X_AXIS;
                      // The height includes both round ends: 3 / 2 = 1.5 is the reach from the
                      // centre, which the turn puts on z. With radius 0.5, a straight part of 3 -
                      // 1 = 2 is left for the box between the two circles.
                      c->height = 3.f;
                      return c;
                  },
                  {0.f, 90.f, 0.f}, Vector3(1.f), 3, {-0.5f, -0.5f, -1.5f}, {0.5f, 0.5f, 1.5f}},
        ShapeCase{"ShortCapsuleIsASphere",
                  [](engine::SceneObject& o) -> engine::Collider* {
                      auto* c = o.AddComponent<engine::CapsuleCollider>();
                      c->direction = engine::CapsuleCollider::Direction::Z_AXIS;
                      // Less than twice the default radius of 0.5, so no straight part remains.
                      // The height must not shrink the shape below its radius: the result is a
                      // sphere with a single circle as fixture.
                      c->height = 0.5f;
                      return c;
                  },
                  {0.f, 0.f, 0.f}, Vector3(1.f), 1, {-0.5f, -0.5f, -0.5f}, {0.5f, 0.5f, 0.5f}}),
    [](const auto& param) { return std::string(param.param.name); });

// Signed volume of a closed triangle mesh: positive when every triangle faces outwards.
float SignedVolume(const std::vector<Vector3>& v, const std::vector<int>& idx) {
    // Each triangle forms a tetrahedron with the origin, with signed volume dot(a, cross(b, c)) /
    // 6. In a closed mesh the parts outside the shape cancel out, so the origin need not lie
    // inside it.
    float vol = 0.f;
    for (size_t i = 0; i + 2 < idx.size(); i += 3)
        vol += glm::dot(v[static_cast<size_t>(idx[i])],
                        glm::cross(v[static_cast<size_t>(idx[i + 1])], v[static_cast<size_t>(idx[i + 2])])) / 6.f;
    return vol;
}

TEST(ColliderWorldShape, TrianglesCloseTheShapeFacingOutwards) {
    using Kind = engine::ColliderWorldShape::Kind;
    const float pi = engine::math::PI;
    struct Case {
        const char* name;
        engine::ColliderWorldShape shape;
        float volume;
        float tolerance;  // relative; tessellation loses a little of round shapes
    };
    engine::ColliderWorldShape box;
    box.kind = Kind::BOX;
    box.center = {3.f, 1.f, -2.f};
    // Tilted about two axes and placed off the origin, so that a mistake in rotating or moving the
    // corners shows up in the checks below.
    box.rotation = engine::math::Euler({10.f, 40.f, 0.f});
    box.halfExtents = {1.f, 0.5f, 2.f};
    engine::ColliderWorldShape sphere;
    sphere.kind = Kind::SPHERE;
    sphere.center = {-1.f, 2.f, 0.f};
    sphere.radius = 1.5f;
    engine::ColliderWorldShape capsule;
    capsule.kind = Kind::CAPSULE;
    capsule.radius = 0.5f;
    capsule.segmentA = {0.f, 0.f, 0.f};
    capsule.segmentB = {2.f, 1.f, 0.f};
    // Length of the segment from (0, 0, 0) to (2, 1, 0): the root of 2 * 2 + 1 * 1.
    float capLen = std::sqrt(5.f);
    // The box is 8 * 1 * 0.5 * 2 = 8, from half extents. The capsule is a cylinder with r * r =
    // 0.25 plus one whole sphere, made of its two ends, with r * r * r = 0.125.
    const Case cases[] = {
        {"box", box, 8.f * 1.f * 0.5f * 2.f, 1e-4f},
        {"sphere", sphere, 4.f / 3.f * pi * 1.5f * 1.5f * 1.5f, 0.12f},
        {"capsule", capsule, pi * 0.25f * capLen + 4.f / 3.f * pi * 0.125f, 0.12f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<Vector3> v{Vector3(99.f)};  // an existing vertex: indices must be offset
        std::vector<int> idx;
        c.shape.AppendTriangles(v, idx, 16);
        ASSERT_EQ(idx.size() % 3, 0u);
        for (int i : idx) {
            // Index 0 is the vertex that was there before; a triangle using it would mean the
            // offset was not added.
            ASSERT_GE(i, 1);
            ASSERT_LT(i, static_cast<int>(v.size()));
        }
        EXPECT_NEAR(SignedVolume(v, idx), c.volume, c.volume * c.tolerance);
        // Every vertex lies on the surface.
        for (size_t i = 1; i < v.size(); ++i) {
            EXPECT_LT(c.shape.SqrDistance(v[i]), 1e-6f);
            // A vertex pushed 5% further from the centre has to be outside, which rules out one
            // that lies well within the shape.
            EXPECT_GT(c.shape.SqrDistance(v[i] + (v[i] - c.shape.Bounds().Center()) * 0.05f), 0.f);
        }
        if (c.shape.kind == Kind::BOX) {
            // Eight corners plus the vertex already there make 9; six faces of two triangles with
            // three indices each make 36.
            EXPECT_EQ(v.size(), 9u);
            EXPECT_EQ(idx.size(), 36u);
        }
    }
}

TEST_F(PhysicsTest, CollectCollidersWalksTheSubtreeByLayer) {
    int ground = engine::Layers::NameToLayer("Ground");
    int path = engine::Layers::NameToLayer("PathFindingPath");
    int wall = engine::Layers::NameToLayer("Wall");
    engine::SceneObject* section = Make("section", {0.f, 0.f, 0.f});
    engine::SceneObject* a = scene.CreateObject("a", &section->GetTransform());
    a->SetLayer(ground);
    AddBox(a, {10.f, 1.f, 10.f});
    // Hangs under `a` and not directly under the section, so it is found only if the walk goes
    // deeper than the first level.
    engine::SceneObject* b = scene.CreateObject("b", &a->GetTransform());
    b->SetLayer(path);
    AddBox(b, {1.f, 1.f, 1.f});
    engine::SceneObject* c = scene.CreateObject("c", &section->GetTransform());
    c->SetLayer(wall);
    AddBox(c, {1.f, 1.f, 1.f});
    engine::SceneObject* d = scene.CreateObject("d", &section->GetTransform());
    d->SetLayer(ground);
    AddBox(d, {1.f, 1.f, 1.f});
    d->SetActive(false);

    std::vector<engine::Collider*> out;
    engine::Physics::CollectColliders(*section, out, engine::Layers::GetMask("Ground", "PathFindingPath"));
    ASSERT_EQ(out.size(), 2u);
    // The order is part of the check: the parent comes before its child.
    EXPECT_EQ(out[0]->Name(), "a");
    EXPECT_EQ(out[1]->Name(), "b");
    out.clear();
    // The last argument lets inactive objects in. Now `b` drops out: its own layer decides, not
    // that of its parent.
    engine::Physics::CollectColliders(*section, out, engine::Layers::GetMask("Ground"), true);
    EXPECT_EQ(out.size(), 2u);  // a and the inactive d
}

TEST_F(PhysicsTest, FrictionOfBothCollidersDecidesWhetherABallSlidesAlongAWall) {
    struct Case {
        float wall, ball;
        bool slides;
    };
    const Case cases[] = {
        {0.f, 0.f, true},    // the colliders' default: racers slide along walls
        {1.f, 0.f, true},    // the pair mixes to 0
        {1.f, 1.f, false},   // the impact's friction takes the sideways speed
        {-1.f, 1.f, true},   // a negative coefficient counts as 0
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "wall " << c.wall << ", ball " << c.ball);
        engine::SceneObject* wall = Make("wall", {0.f, 0.f, 2.f});
        auto* box = AddBox(wall, {20.f, 2.f, 1.f});
        engine::RigidBody* rb = Ball("ball", {0.f, 0.f, 0.f});
        // Set after the fixtures exist: the change reaches them at the next step.
        box->friction = c.wall;
        rb->GetSceneObject().Find<engine::SphereCollider>()->friction = c.ball;
        rb->SetVelocity({2.f, 0.f, 4.f});  // into the wall at a slant
        Steps(50);
        // The wall's near face is at 2 - 0.5 = 1.5, and the ball's centre stops half a unit before
        // it, whatever the friction.
        EXPECT_NEAR(rb->GetTransform().Position().z, 1.f, 0.05f);  // stopped by the wall
        // The ball starts with a sideways speed of 2. Keeping more than 1.5 counts as sliding, and
        // the comparison with the flag also fails a ball that slides when it should not.
        EXPECT_EQ(rb->Velocity().x > 1.5f, c.slides) << rb->Velocity().x;
        engine::SceneObject::Destroy(wall);
        engine::SceneObject::Destroy(&rb->GetSceneObject());
        // Destroy alone leaves the removal pending. The next case puts a new wall and ball in the
        // same places, so the old ones must be gone first.
        scene.FlushDestroyed();
    }
}

TEST_F(PhysicsTest, TemplateCopyStartsOutsideTheWorldAndJoinsItWhenPlaced) {
    // The registry entries hold the clone functions of the physics components, so they are
    // registered before the template is copied.
    engine::RegisterPhysicsTypes();
    auto original = std::make_unique<engine::SceneObject>("racer-template");
    auto* rb = original->AddComponent<engine::RigidBody>();
    rb->mass = 3.f;
    rb->kinematic = true;
    auto* cap = original->AddComponent<engine::CapsuleCollider>();
    // The radius and the friction differ from the defaults of 0.5 and 0, so a field the copy
    // missed would be noticed.
    cap->radius = 0.3f;
    cap->isTrigger = true;
    cap->friction = 0.4f;

    auto copy = engine::CloneDetached(*original);
    auto* copyBody = copy->Find<engine::RigidBody>();
    auto* copyCap = copy->Find<engine::CapsuleCollider>();
    ASSERT_TRUE(copyBody && copyCap);
    EXPECT_EQ(copyBody->mass, 3.f);
    EXPECT_TRUE(copyBody->kinematic);
    EXPECT_EQ(copyCap->radius, 0.3f);
    EXPECT_TRUE(copyCap->isTrigger);
    EXPECT_EQ(copyCap->friction, 0.4f);
    // The copy belongs to no scene yet, so its collider must not take part in collisions or
    // queries.
    EXPECT_FALSE(copyCap->IsInPhysicsWorld());

    // Ownership moves to the scene, but the object itself stays where it is, so copyBody and
    // copyCap remain valid.
    engine::SceneObject* placed = scene.Adopt(std::move(copy));
    EXPECT_TRUE(copyCap->IsInPhysicsWorld());
    EXPECT_EQ(copyCap->AttachedRigidBody(), copyBody);
    EXPECT_EQ(placed->Find<engine::RigidBody>(), copyBody);
    // Only the placed copy counts; the template was never added to a scene.
    EXPECT_EQ(world->ColliderCount(), 1u);
}

// A visitor for Visit that notes the field names in the order of the calls. The template parameter
// accepts a field of any type, and the value is left alone.
struct FieldNames {
    std::vector<std::string> names;
    template <class F> void operator()(const char* n, F&) { names.push_back(n); }
};

TEST(PhysicsTypes, RegisteredWithTheirFieldsInOrder) {
    engine::RegisterPhysicsTypes();
    using Names = FieldNames;
    Names box, capsule, body;
    engine::BoxCollider b;
    b.Visit(box);
    engine::CapsuleCollider c;
    c.Visit(capsule);
    engine::RigidBody r;
    r.Visit(body);
    // The first three names are the same for box and capsule, and the fields of the particular
    // shape follow. Moving a field within Visit fails this test.
    EXPECT_EQ(box.names, (std::vector<std::string>{"isTrigger", "friction", "center", "size"}));
    EXPECT_EQ(capsule.names,
              (std::vector<std::string>{"isTrigger", "friction", "center", "radius", "height", "direction"}));
    EXPECT_EQ(body.names,
              (std::vector<std::string>{"mass", "linearDamping", "angularDamping", "kinematic", "fixedRotation"}));
    for (const char* name : {"RigidBody", "BoxCollider", "SphereCollider", "CapsuleCollider"}) {
        const engine::ComponentType* t = engine::TypeRegistry::Instance().Find(std::string_view(name));
        ASSERT_NE(t, nullptr) << name;
        // `create` makes a new component and `clone` copies an existing one; a registered type
        // needs both.
        EXPECT_NE(t->create, nullptr);
        EXPECT_NE(t->clone, nullptr);
    }
}

}  // namespace
}  // namespace tr::test
