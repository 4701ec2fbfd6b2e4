// Cables and bodies solved together: a taut cable holds and pulls its body, a body that is
// kinematic for particles is neither pulled nor pushed.
#include "RopeWorld.h"

namespace ropetest {
namespace {

const Vector3 SOCKET{0.f, 0.5f, 0.f};

TEST(RopeCoupling, BodyDrivenAwayStaysWithinRestLengthPlusStretch) {
    RopeWorld w;
    auto body = w.MakeBody({0.f, 0.f, 3.f});
    lumo::Rope* rope = w.Tether(body.collider, w.Anchor(SOCKET));
    rope->GetSceneObject().Find<lumo::RopeCursor>()->ChangeLength(5.f);
    const float bound = rope->RestLength() * (1.f + rope->MaxStretch());
    body.driver->target = {0.f, 0.f, 10.f};

    float farthest = 0.f;
    for (int frame = 0; frame < 150; ++frame) {
        w.scene.Frame(RopeWorld::DT);
        const float d = glm::length(body.body->Position() - SOCKET);
        ASSERT_LE(d, bound + 1e-3f) << "frame " << frame;
        farthest = std::max(farthest, d);
    }
    // The body really ran into the end of its cable (it wants to be 30 units away).
    EXPECT_GT(farthest, rope->RestLength() * 0.99f);
    EXPECT_TRUE(RopeWorld::AllFinite(*rope));
    // Particle 0 stays on the body.
    EXPECT_LT(glm::length(rope->ParticleWorldPosition(rope->SolverIndices()[0]) - body.body->Position()), 0.05f);
}

struct WindCase {
    const char* name;
    float reelSpeed;  // units per second; 0: the length is set at once
};

class RopeWinding : public ::testing::TestWithParam<WindCase> {};

TEST_P(RopeWinding, StandingBodyIsPulledBackToTheWoundLength) {
    RopeWorld w;
    auto body = w.MakeBody({8.f, 0.f, 0.f});
    lumo::Rope* rope = w.Tether(body.collider, w.Anchor(SOCKET));
    auto* cursor = rope->GetSceneObject().Find<lumo::RopeCursor>();
    body.driver->target = Vector3(0.f);  // holds still, as a walker without input does

    const float goal = 2.f;
    for (int frame = 0; frame < 200; ++frame) {  // 4 seconds
        const float rest = rope->RestLength();
        if (GetParam().reelSpeed > 0.f) {
            cursor->ChangeLength(std::max(goal, rest - GetParam().reelSpeed * RopeWorld::DT));
        } else if (frame == 0) {
            cursor->ChangeLength(goal);
        }
        w.scene.Frame(RopeWorld::DT);
    }
    EXPECT_NEAR(rope->RestLength(), goal, 1e-3f);
    const float d = glm::length(body.body->Position() - SOCKET);
    EXPECT_GT(d, goal * 0.85f);
    EXPECT_LT(d, goal * (1.f + rope->MaxStretch()) + 0.05f);
    EXPECT_NEAR(body.body->Position().y, 0.f, 1e-5f);  // pulled along the ground only
}

INSTANTIATE_TEST_SUITE_P(Cases, RopeWinding,
                         ::testing::Values(WindCase{"AtOnce", 0.f}, WindCase{"Reeled", 3.f}),
                         [](const auto& tp) { return std::string(tp.param.name); });

struct KinematicCase {
    const char* name;
    bool kinematic;
    bool throughSolid;  // the rope crosses the body's sphere instead of being pinned to it
};

class RopeKinematicForParticles : public ::testing::TestWithParam<KinematicCase> {};

TEST_P(RopeKinematicForParticles, DecidesWhetherTheRopeMovesTheBody) {
    const KinematicCase c = GetParam();
    RopeWorld w;
    lumo::Rope* rope = nullptr;
    RopeWorld::Body body{};
    if (c.throughSolid) {
        // A rope held level between two anchors runs straight through the body's sphere.
        body = w.MakeBody({0.f, 0.f, 0.f});
        body.collider->shape = lumo::ShapeKind::SPHERE;
        body.collider->radius = 0.6f;
        rope = w.Tether(w.Anchor({-2.f, 0.3f, 0.f}), w.Anchor({2.f, 0.3f, 0.f}));
    } else {
        // A taut cable: rest length 4, body 6 units from the socket.
        body = w.MakeBody({0.f, 0.f, 6.f});
        rope = w.Tether(body.collider, w.Anchor(SOCKET));
        rope->GetSceneObject().Find<lumo::RopeCursor>()->ChangeLength(4.f);
    }
    body.driver->body = nullptr;  // nothing steers it: only the rope could move it
    body.body->kinematicForParticles = c.kinematic;
    const Vector3 start = body.body->Position();
    w.Run(1.f);
    const float moved = glm::length(body.body->Position() - start);
    if (c.kinematic) {
        EXPECT_LT(moved, 1e-4f);
    } else {
        EXPECT_GT(moved, 0.05f);
    }
    if (c.throughSolid && c.kinematic) {
        // The particles went round the sphere instead.
        for (int i : rope->Elements()) {
            Vector3 p = rope->ParticleWorldPosition(i);
            if (glm::length(p - Vector3(-2.f, 0.3f, 0.f)) < 1e-3f || glm::length(p - Vector3(2.f, 0.3f, 0.f)) < 1e-3f)
                continue;
            EXPECT_GT(glm::length(p - start), 0.6f + 0.05f - 0.02f) << "particle inside the body";
        }
    }
    EXPECT_TRUE(RopeWorld::AllFinite(*rope));
}

INSTANTIATE_TEST_SUITE_P(Cases, RopeKinematicForParticles,
                         ::testing::Values(KinematicCase{"TautCableCouplingOn", false, false},
                                           KinematicCase{"TautCableKinematic", true, false},
                                           KinematicCase{"SolidCouplingOn", false, true},
                                           KinematicCase{"SolidKinematic", true, true}),
                         [](const auto& tp) { return std::string(tp.param.name); });

TEST(RopeCoupling, ABodyUnderOneOfTwoSolversIsMovedOncePerStep) {
    // One solver per racer: a cable's plug lives under its racer's solver and must not be moved
    // by the other racers' solvers too.
    RopeWorld w;
    w.solver->gravity = Vector3(0.f);
    lumo::Solver* other = w.scene.CreateObject("OtherSolver")->AddComponent<lumo::Solver>();
    other->gravity = Vector3(0.f);
    w.Line({-5.f, 0.5f, 5.f}, {-3.f, 0.5f, 5.f});
    lumo::Rope* far = w.scene.CreateObject("FarRope", &other->GetTransform())->AddComponent<lumo::Rope>();
    far->SetBlueprint(w.Blueprint({{5.f, 0.5f, 5.f}, {3.f, 0.5f, 5.f}}));
    engine::SceneObject* plug = w.scene.CreateObject("Plug", &w.solver->GetTransform());
    auto* body = plug->AddComponent<lumo::RigidBodyWrapper>();
    body->planar = true;
    body->velocity = {1.f, 0.f, 0.f};
    const Vector3 before = body->Position();
    w.scene.Frame(RopeWorld::DT);
    EXPECT_NEAR(body->Position().x - before.x, RopeWorld::DT, 1e-3f);

    // The solvers keep who moves the body between steps; moving it in the hierarchy must
    // hand it over at once. Under no solver, each solver moves it.
    struct Move {
        const char* name;
        engine::Transform* parent;
        int movers;
    };
    for (const Move& m : {Move{"UnderTheOther", &other->GetTransform(), 1}, Move{"AtTheTop", nullptr, 2},
                          Move{"BackUnderTheFirst", &w.solver->GetTransform(), 1}}) {
        SCOPED_TRACE(m.name);
        plug->GetTransform().SetParent(m.parent);
        const float x = body->Position().x;
        w.scene.Frame(RopeWorld::DT);
        EXPECT_NEAR(body->Position().x - x, static_cast<float>(m.movers) * RopeWorld::DT, 1e-3f);
    }
}

TEST(RopeCoupling, VelocityChangeIsAddedToTheBody) {
    RopeWorld w;
    auto body = w.MakeBody({0.f, 0.f, 0.f});
    body.body->velocity = {1.f, 0.f, 2.f};
    body.body->AddVelocityChange({0.5f, 0.f, -3.f}, {0.f, 1.f, 0.f});
    EXPECT_EQ(body.body->Velocity(), Vector3(1.5f, 0.f, -1.f));
    EXPECT_EQ(body.body->AngularVelocity(), Vector3(0.f, 1.f, 0.f));
}

}  // namespace
}  // namespace ropetest
