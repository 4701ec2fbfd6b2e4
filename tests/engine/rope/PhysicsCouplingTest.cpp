// Ropes on the physics layer: wrappers bind by themselves to the RigidBody and the collider of
// their object, a cable holds and pulls a real racer body in a scene with a physics world, and
// particles collide with real colliders (triggers excepted).
#include "PhysicsRopeWorld.h"
#include "engine/core/Instantiate.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/SphereCollider.h"
#include "engine/rope/physics/PhysicsBodyAdapter.h"
#include "engine/rope/physics/PhysicsColliderShape.h"

namespace ropetest {
namespace {

TEST(RopePhysicsBinding, WrappersBindToTheirObjectsBodyAndCollider) {
    PhysicsRopeWorld w;
    auto racer = w.MakeRacer({1.f, 0.f, 2.f});
    auto* adapter = dynamic_cast<lumo::PhysicsBodyAdapter*>(racer.body->Adapter());
    ASSERT_NE(adapter, nullptr);
    EXPECT_EQ(adapter->Body(), racer.rigid);
    EXPECT_FALSE(racer.body->IsSolverDriven());
    EXPECT_EQ(racer.collider->BoundCollider(), racer.rigid->GetSceneObject().Find<engine::CapsuleCollider>());
    ASSERT_NE(racer.collider->Shape(), nullptr);

    // Reads and writes go to the physics body.
    racer.body->AddVelocityChange({3.f, 0.f, -1.f}, {0.f, 2.f, 0.f});
    EXPECT_EQ(racer.rigid->Velocity(), Vector3(3.f, 0.f, -1.f));
    EXPECT_EQ(racer.rigid->AngularVelocity(), 0.f);  // rotation frozen
    EXPECT_FLOAT_EQ(racer.body->Mass(), 1.f);
    racer.rigid->kinematic = true;
    EXPECT_EQ(racer.body->InverseMassForParticles(), 0.f);

    // A copy binds to its own body and collider, not to the original's.
    engine::SceneObject* copy = engine::Instantiate(racer.rigid->GetSceneObject(), {}, nullptr);
    ASSERT_NE(copy, nullptr);
    auto* copyBody = copy->Find<lumo::RigidBodyWrapper>();
    auto* copyAdapter = dynamic_cast<lumo::PhysicsBodyAdapter*>(copyBody->Adapter());
    ASSERT_NE(copyAdapter, nullptr);
    EXPECT_EQ(copyAdapter->Body(), copy->Find<engine::RigidBody>());
    EXPECT_EQ(copy->Find<lumo::ColliderWrapper>()->BoundCollider(),
              copy->Find<engine::CapsuleCollider>());

    // A built-in shape chosen on the wrapper wins over the collider; off, no solid at all.
    racer.collider->shape = lumo::ShapeKind::SPHERE;
    EXPECT_NE(dynamic_cast<lumo::SphereShape*>(racer.collider->Shape()), nullptr);
    racer.collider->shape = lumo::ShapeKind::NONE;
    racer.collider->usePhysicsCollider = false;
    EXPECT_EQ(racer.collider->Shape(), nullptr);
}

TEST(RopePhysicsBinding, BodyThatIsGoneStandsStillAndCannotBeMoved) {
    PhysicsRopeWorld w;
    auto racer = w.MakeRacer({1.f, 0.f, 2.f});
    racer.rigid->SetVelocity({1.f, 0.f, 0.f});
    engine::SceneObject::Destroy(racer.rigid);
    w.scene.FlushDestroyed();
    EXPECT_EQ(racer.body->Position(), Vector3(1.f, 0.f, 2.f));
    EXPECT_EQ(racer.body->Velocity(), Vector3(0.f));
    EXPECT_EQ(racer.body->InverseMassForParticles(), 0.f);
    racer.body->SetVelocity({5.f, 0.f, 0.f});  // dropped, no crash
    w.Run(0.1f);
    EXPECT_EQ(racer.body->Velocity(), Vector3(0.f));
}

struct ColliderKindCase {
    const char* name;
    int kind;  // 0 box, 1 sphere, 2 capsule
    float top; // world y of the solid's top
};

class RopePhysicsColliderShape : public ::testing::TestWithParam<ColliderKindCase> {};

TEST_P(RopePhysicsColliderShape, PushesAParticleOutThroughTheTop) {
    const ColliderKindCase c = GetParam();
    PhysicsRopeWorld w;
    auto* obj = w.scene.CreateObject("Solid");
    obj->GetTransform().SetPosition({3.f, 1.f, 0.f});
    obj->GetTransform().SetLocalScale(Vector3(2.f));
    engine::Collider* collider = nullptr;
    if (c.kind == 0) {
        auto* box = obj->AddComponent<engine::BoxCollider>();
        box->size = {1.f, 0.5f, 1.f};  // scaled: 2 x 1 x 2
        collider = box;
    } else if (c.kind == 1) {
        auto* sphere = obj->AddComponent<engine::SphereCollider>();
        sphere->radius = 0.25f;  // scaled: 0.5
        collider = sphere;
    } else {
        auto* capsule = obj->AddComponent<engine::CapsuleCollider>();
        capsule->radius = 0.1f;  // scaled: 0.2, segment from y 0.7 to 1.3
        capsule->height = 0.5f;  // scaled: 1 tip to tip
        collider = capsule;
    }
    lumo::PhysicsColliderShape shape(collider);
    shape.UpdateWorld(obj->GetTransform());
    ASSERT_TRUE(shape.IsSolid());
    EXPECT_NEAR(shape.WorldBounds().max.y, c.top, 1e-5f);

    Vector3 normal;
    float depth = 0.f;
    ASSERT_TRUE(shape.Penetration({3.f, c.top + 0.04f, 0.f}, 0.05f, normal, depth));
    EXPECT_NEAR(normal.y, 1.f, 1e-5f);
    EXPECT_NEAR(depth, 0.01f, 1e-4f);
    EXPECT_FALSE(shape.Penetration({3.f, c.top + 0.06f, 0.f}, 0.05f, normal, depth));

    // A clone (a copied template) keeps the world form in its own storage, not in the original's.
    auto original = std::make_unique<lumo::PhysicsColliderShape>(collider);
    original->UpdateWorld(obj->GetTransform());
    std::unique_ptr<lumo::ColliderShape> clone = original->Clone();
    original.reset();
    EXPECT_NEAR(clone->WorldBounds().max.y, c.top, 1e-5f);
    ASSERT_TRUE(clone->Penetration({3.f, c.top + 0.04f, 0.f}, 0.05f, normal, depth));
    EXPECT_NEAR(depth, 0.01f, 1e-4f);

    // A trigger, and a collider that is gone, are no solid.
    collider->isTrigger = true;
    shape.UpdateWorld(obj->GetTransform());
    EXPECT_FALSE(shape.IsSolid());
    EXPECT_FALSE(shape.Penetration({3.f, c.top - 0.01f, 0.f}, 0.05f, normal, depth));
    collider->isTrigger = false;
    engine::SceneObject::Destroy(collider);
    w.scene.FlushDestroyed();
    shape.UpdateWorld(obj->GetTransform());
    EXPECT_FALSE(shape.IsSolid());
    EXPECT_FALSE(shape.WorldBounds().Overlaps({Vector3(-100.f), Vector3(100.f)}));
}

INSTANTIATE_TEST_SUITE_P(Kinds, RopePhysicsColliderShape,
                         ::testing::Values(ColliderKindCase{"Box", 0, 1.5f}, ColliderKindCase{"Sphere", 1, 1.5f},
                                           ColliderKindCase{"Capsule", 2, 1.5f}),
                         [](const auto& tp) { return std::string(tp.param.name); });

struct DriveCase {
    const char* name;
    bool kinematicForParticles;
};

class RopePhysicsDrive : public ::testing::TestWithParam<DriveCase> {};

TEST_P(RopePhysicsDrive, RacerDrivenAwayIsHeldByItsCableUnlessKinematicForParticles) {
    PhysicsRopeWorld w;
    auto racer = w.MakeRacer({0.f, 0.f, 3.f});
    lumo::Rope* rope = w.Cable(racer, w.Socket(SOCKET), 5.f);
    const float bound = rope->RestLength() * (1.f + rope->MaxStretch());
    racer.body->kinematicForParticles = GetParam().kinematicForParticles;
    racer.driver->target = {0.f, 0.f, 10.f};

    float farthest = 0.f;
    for (int frame = 0; frame < 150; ++frame) {  // 3 seconds
        w.scene.Frame(RopeWorld::DT);
        const float d = glm::length(racer.rigid->Position() - SOCKET);
        if (!GetParam().kinematicForParticles) {
            ASSERT_LE(d, bound + 1e-3f) << "frame " << frame;
        }
        farthest = std::max(farthest, d);
    }
    if (GetParam().kinematicForParticles) {
        // Nothing held it back: 3 s at 10 units/s from z = 3.
        EXPECT_NEAR(racer.rigid->Position().z, 33.f, 0.05f);
    } else {
        EXPECT_GT(farthest, rope->RestLength() * 0.99f);  // it really ran into the cable's end
        // The physics body itself stands where the rope left it (not only its transform).
        EXPECT_NEAR(racer.rigid->Position().z, racer.rigid->GetTransform().Position().z, 1e-5f);
        EXPECT_LT(glm::length(rope->ParticleWorldPosition(rope->SolverIndices()[0]) - racer.rigid->Position()), 0.05f);
    }
    EXPECT_EQ(racer.rigid->GetTransform().Position().y, 0.f);
    EXPECT_TRUE(RopeWorld::AllFinite(*rope));
}

INSTANTIATE_TEST_SUITE_P(Cases, RopePhysicsDrive,
                         ::testing::Values(DriveCase{"Coupled", false}, DriveCase{"KinematicForParticles", true}),
                         [](const auto& tp) { return std::string(tp.param.name); });

TEST(RopePhysicsWinding, StandingRacerIsPulledBackToTheWoundLength) {
    PhysicsRopeWorld w;
    auto racer = w.MakeRacer({8.f, 0.f, 0.f});
    lumo::Rope* rope = w.Cable(racer, w.Socket(SOCKET), 8.f);
    racer.driver->target = Vector3(0.f);  // held still, as a walker without input does
    w.Run(0.2f);
    rope->GetSceneObject().Find<lumo::RopeCursor>()->ChangeLength(2.f);
    w.Run(4.f);
    EXPECT_NEAR(rope->RestLength(), 2.f, 1e-3f);
    const float d = glm::length(racer.rigid->Position() - SOCKET);
    EXPECT_GT(d, 2.f * 0.85f);
    EXPECT_LT(d, 2.f * (1.f + rope->MaxStretch()) + 0.05f);
    EXPECT_EQ(racer.rigid->GetTransform().Position().y, 0.f);
}

TEST(RopePhysicsKinematic, TautCableDoesNotMoveABodyThatIsKinematicForParticles) {
    for (bool kinematic : {true, false}) {
        SCOPED_TRACE(kinematic ? "kinematic for particles" : "coupled");
        PhysicsRopeWorld w;
        auto racer = w.MakeRacer({0.f, 0.f, 6.f});
        lumo::Rope* rope = w.Cable(racer, w.Socket(SOCKET), 4.f);
        racer.driver->body = nullptr;  // nothing steers it: only the rope could move it
        racer.body->kinematicForParticles = kinematic;
        const Vector3 start = racer.rigid->Position();
        w.Run(1.f);
        const float moved = glm::length(racer.rigid->Position() - start);
        if (kinematic) {
            EXPECT_EQ(moved, 0.f);
            EXPECT_EQ(racer.rigid->Velocity(), Vector3(0.f));
        } else {
            EXPECT_GT(moved, 0.5f);
        }
        EXPECT_TRUE(RopeWorld::AllFinite(*rope));
    }
}

// The physics world's solid colliders stop ropes with nothing added to them; a wrapper on the
// collider's object speaks for it instead (its own shape, or none); triggers never stop them.
enum class CrateWrapper { NONE, DEFAULT, PIN_ONLY };
struct RestCase {
    const char* name;
    bool trigger;
    CrateWrapper wrapper;
    bool physicsSolids;  // the solver's collidePhysicsSolids
    bool rests;          // the rope lies on the crate
};

class RopePhysicsSolid : public ::testing::TestWithParam<RestCase> {};

TEST_P(RopePhysicsSolid, RopeRestsOnARealBoxColliderButNotOnATrigger) {
    const RestCase c = GetParam();
    PhysicsRopeWorld w;
    w.solver->collidePhysicsSolids = c.physicsSolids;
    // A crate 1 unit high; a rope held level above it at both ends sags onto it.
    auto* crate = w.scene.CreateObject("Crate");
    crate->GetTransform().SetPosition({0.f, 0.5f, 0.f});
    auto* box = crate->AddComponent<engine::BoxCollider>();
    box->size = {2.f, 1.f, 2.f};
    box->isTrigger = c.trigger;
    if (c.wrapper != CrateWrapper::NONE)
        crate->AddComponent<lumo::ColliderWrapper>()->usePhysicsCollider = c.wrapper == CrateWrapper::DEFAULT;
    auto* a = w.Anchor({-3.f, 1.5f, 0.f});
    auto* b = w.Anchor({3.f, 1.5f, 0.f});
    lumo::Rope* rope = w.Line({-3.f, 1.5f, 0.f}, {3.f, 1.5f, 0.f});
    RopeWorld::PinEnds(*rope, a, b);
    rope->GetSceneObject().Find<lumo::RopeCursor>()->ChangeLength(8.f);
    w.Run(2.f);

    float lowestOverCrate = INFINITY;
    for (int i : rope->Elements()) {
        const Vector3 p = rope->ParticleWorldPosition(i);
        if (std::fabs(p.x) < 0.9f) lowestOverCrate = std::min(lowestOverCrate, p.y);
    }
    const float radius = 0.05f;
    if (c.rests) {
        EXPECT_GT(lowestOverCrate, 1.f + radius - 0.01f);
        EXPECT_LT(lowestOverCrate, 1.f + radius + 0.05f);  // resting on it, not hovering
    } else {
        EXPECT_LT(lowestOverCrate, 1.f);  // sagged into the crate's volume
    }
    EXPECT_TRUE(RopeWorld::AllFinite(*rope));
}

INSTANTIATE_TEST_SUITE_P(Cases, RopePhysicsSolid,
                         ::testing::Values(RestCase{"Wrapper", false, CrateWrapper::DEFAULT, true, true},
                                           RestCase{"WrapperWithoutBinding", false, CrateWrapper::DEFAULT, false, true},
                                           RestCase{"Trigger", true, CrateWrapper::DEFAULT, true, false},
                                           RestCase{"BareTrigger", true, CrateWrapper::NONE, true, false},
                                           RestCase{"NoWrapper", false, CrateWrapper::NONE, true, true},
                                           RestCase{"NoWrapperBindingOff", false, CrateWrapper::NONE, false, false},
                                           RestCase{"PinOnlyWrapper", false, CrateWrapper::PIN_ONLY, true, false}),
                         [](const auto& tp) { return std::string(tp.param.name); });

// A cable plugged into a door socket: its racer end is pinned rigidly to the door socket (fixed)
// and to a body (the plug, or the racer itself), its far end to the socket it was taken from,
// and the door socket stands farther from that socket than the cable can stretch. Nothing may
// move the plugged end off the door socket: not the tether, not the body, not a body whose pin
// point lies below the socket. The body follows the end instead (horizontally: it is planar).
struct FixedPinCase {
    const char* name;
    bool racer;          // the racer's physics body; otherwise a light plug moved by the solver
    bool bodyPinFirst;   // the body's pin comes before the door socket's in the batch
    float doorHeight;    // y of the door socket; the body stands at y 0 (a plug: at the socket)
    float driveSpeed;    // the body is driven away from the socket at this speed
    friend void PrintTo(const FixedPinCase& c, std::ostream* os) { *os << c.name; }
};

class RopePhysicsFixedPin : public ::testing::TestWithParam<FixedPinCase> {};

TEST_P(RopePhysicsFixedPin, PluggedEndStaysOnItsDoorSocketAndTheBodyFollowsIt) {
    const FixedPinCase c = GetParam();
    PhysicsRopeWorld w;
    const Vector3 door{0.f, c.doorHeight, 6.f};
    lumo::ColliderWrapper* socket = w.Socket(SOCKET);
    lumo::ColliderWrapper* doorSocket = w.Socket(door);

    lumo::RigidBodyWrapper* body = nullptr;
    lumo::ColliderWrapper* bodyPin = nullptr;
    Driver* driver = nullptr;
    if (c.racer) {
        auto racer = w.MakeRacer({door.x, 0.f, door.z});
        body = racer.body;
        bodyPin = racer.collider;
        driver = racer.driver;
    } else {
        auto plug = w.MakeBody(c.doorHeight > 0.f ? Vector3(door.x, 0.f, door.z) : door, 0.05f);
        body = plug.body;
        bodyPin = plug.collider;
        driver = plug.driver;
    }
    driver->target = {0.f, 0.f, c.driveSpeed};
    if (c.driveSpeed == 0.f) driver->body = nullptr;

    lumo::Rope* rope = w.Line(door, SOCKET);
    rope->GetSceneObject().Find<lumo::RopeCursor>()->ChangeLength(3.f);
    const int plugged = rope->SolverIndices()[0];
    const int far = rope->Elements().back();
    lumo::PinConstraints& pc = rope->GetPinConstraints();
    pc.RemoveAllBatches();
    lumo::PinBatch batch;
    const engine::Quaternion id(1, 0, 0, 0);
    if (c.bodyPinFirst) batch.AddPin(plugged, bodyPin, Vector3(0.f), id, 0.f, 0.f, INFINITY);
    batch.AddPin(plugged, doorSocket, Vector3(0.f), id, 0.f, 0.f, INFINITY);
    batch.AddPin(far, socket, Vector3(0.f), id, 0.f, 0.f, INFINITY);
    if (!c.bodyPinFirst) batch.AddPin(plugged, bodyPin, Vector3(0.f), id, 0.f, 0.f, INFINITY);
    batch.SetActiveCount(batch.Count());
    pc.AddBatch(std::move(batch));
    rope->SetConstraintsDirty();
    ASSERT_GT(glm::length(door - SOCKET), rope->RestLength() * (1.f + rope->MaxStretch()) + 1.f);

    for (int frame = 0; frame < 100; ++frame) {  // 2 seconds
        w.scene.Frame(RopeWorld::DT);
        const Vector3 end = rope->ParticleWorldPosition(plugged);
        ASSERT_LT(glm::length(end - door), 1e-5f)
            << "frame " << frame << ": plugged end at " << end.x << ", " << end.y << ", " << end.z;
        ASSERT_LT(glm::length(rope->ParticleWorldPosition(far) - SOCKET), 1e-5f) << "frame " << frame;
        const Vector3 b = body->Position();
        ASSERT_LT(glm::length(Vector3(b.x - door.x, 0.f, b.z - door.z)), 1e-3f)
            << "frame " << frame << ": body at " << b.x << ", " << b.y << ", " << b.z;
    }
    const float bodyY = c.racer || c.doorHeight > 0.f ? 0.f : door.y;
    EXPECT_NEAR(body->Position().y, bodyY, 1e-5f);
    if (c.racer) {
        // The physics body itself, not only its transform, stands at the plugged end.
        EXPECT_NEAR(glm::length(body->Adapter()->Position() - Vector3(door.x, 0.f, door.z)), 0.f, 1e-3f);
    }
    EXPECT_TRUE(RopeWorld::AllFinite(*rope));
}

INSTANTIATE_TEST_SUITE_P(
    Cases, RopePhysicsFixedPin,
    ::testing::Values(FixedPinCase{"Plug", false, false, 0.f, 0.f},
                      FixedPinCase{"PlugPinnedFirst", false, true, 0.f, 0.f},
                      FixedPinCase{"PlugBelowTheDoorSocket", false, false, 0.5f, 0.f},
                      FixedPinCase{"PlugDrivenAway", false, false, 0.f, 10.f},
                      FixedPinCase{"RacerBelowTheDoorSocket", true, false, 0.5f, 0.f},
                      FixedPinCase{"RacerDrivenAway", true, true, 0.f, 10.f}),
    [](const auto& tp) { return std::string(tp.param.name); });

// Systems at equal order keep their order of addition; a higher order runs later whenever it
// was added.
TEST(RopePhysicsOrder, SolverRunsAfterThePhysicsWorldWhateverTheOrderOfCreation) {
    struct Probe : engine::SceneSystem {
        std::vector<int>* log;
        int id;
        int order;
        Probe(std::vector<int>* l, int i, int o) : log(l), id(i), order(o) {}
        void OnPhysicsStep(float) override { log->push_back(id); }
        int SystemOrder() const override { return order; }
    };
    engine::Scene scene;
    std::vector<int> log;
    Probe late(&log, 1, lumo::Solver::SYSTEM_ORDER), first(&log, 2, 0), second(&log, 3, 0);
    scene.AddSystem(&late);
    scene.AddSystem(&first);
    scene.AddSystem(&second);
    scene.Frame(0.02f);
    EXPECT_EQ(log, (std::vector<int>{2, 3, 1}));
    scene.RemoveSystem(&late);
    scene.RemoveSystem(&first);
    scene.RemoveSystem(&second);
}

}  // namespace
}  // namespace ropetest
