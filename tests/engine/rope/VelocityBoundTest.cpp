// Bounded velocities: a racer teleported far past its cable's reach, or a cable grown by many
// units at once, flings neither the racer nor the plug nor the cable's particles; the racer is
// drawn back within reach at a bounded speed and everything stays finite.
#include "PhysicsRopeWorld.h"

namespace ropetest {
namespace {

enum class Jolt { TELEPORT, GROW };

struct BoundCase {
    const char* name;
    Jolt jolt;
    Vector3 drive;  // the racer's walker velocity
    friend void PrintTo(const BoundCase& c, std::ostream* os) { *os << c.name; }
};

class RopeVelocityBound : public ::testing::TestWithParam<BoundCase> {};

TEST_P(RopeVelocityBound, NeitherTheRacerNorThePlugNorTheCableIsFlung) {
    const BoundCase c = GetParam();
    PhysicsRopeWorld w;
    auto racer = w.MakeRacer({0.f, 0.f, 2.f});
    auto* socket = w.Socket(SOCKET);
    lumo::Rope* rope = w.Cable(racer, socket, 2.f);
    // The plug: a light body of the solver's own, pinned to the racer-side end as the game does.
    auto* plugObj = w.scene.CreateObject("Plug");
    plugObj->GetTransform().SetPosition(racer.body->Position());
    auto* plug = plugObj->AddComponent<lumo::RigidBodyWrapper>();
    plug->mass = 0.05f;
    lumo::PinBatch& batch = rope->GetPinConstraints().GetBatch(0);
    batch.AddPin(rope->SolverIndices()[0], plugObj->AddComponent<lumo::ColliderWrapper>(), Vector3(0.f),
                 engine::Quaternion(1.f, 0.f, 0.f, 0.f), 0.f, 0.f, INFINITY);
    batch.SetActiveCount(batch.Count());
    rope->SetConstraintsDirty();
    w.Run(0.5f);

    racer.driver->target = c.drive;
    if (c.jolt == Jolt::TELEPORT) {
        racer.rigid->GetTransform().SetPosition({0.f, 0.f, 22.f});
    } else {
        rope->GetSceneObject().Find<lumo::RopeCursor>()->ChangeLength(30.f);
    }
    // The bound on a body: its own walking speed plus what the rope may add to it.
    const float bodyBound = glm::length(c.drive) + w.solver->maxBodySpeedGain + 1e-3f;
    float fastestRacer = 0.f, fastestPlug = 0.f, fastestParticle = 0.f;
    // Moved, not only sped up: a racer put back 18 units in one step is flung just the same.
    float fastestRacerMove = 0.f;
    Vector3 last = racer.rigid->GetTransform().Position();
    for (int frame = 0; frame < 300; ++frame) {
        w.scene.Frame(RopeWorld::DT);
        const Vector3 now = racer.body->Position();
        fastestRacerMove = std::max(fastestRacerMove, glm::length(now - last) / RopeWorld::DT);
        last = now;
        fastestRacer = std::max(fastestRacer, glm::length(racer.rigid->Velocity()));
        fastestPlug = std::max(fastestPlug, glm::length(plug->Velocity()));
        for (int i : rope->Elements()) fastestParticle = std::max(fastestParticle, glm::length(w.solver->Velocity(i)));
        ASSERT_TRUE(RopeWorld::AllFinite(*rope)) << "frame " << frame;
        ASSERT_TRUE(std::isfinite(racer.body->Position().x) && std::isfinite(plug->Position().x)) << "frame " << frame;
    }
    EXPECT_LE(fastestRacer, bodyBound);
    EXPECT_LE(fastestRacerMove, bodyBound);
    // The plug rides on the racer's end: it may move as fast as the racer, plus its own bound.
    EXPECT_LE(fastestPlug, bodyBound + w.solver->maxBodySpeedGain);
    EXPECT_LE(fastestParticle, w.solver->maxParticleSpeed + 1e-3f);
    // Six seconds later the racer is within its cable's reach again (teleported) or has kept it
    // while the new length unfolded (grown); the plug is still on the racer's end.
    const float reach = rope->RestLength() * (1.f + rope->MaxStretch()) + 0.3f;
    EXPECT_LT(glm::length(racer.body->Position() - SOCKET), reach);
    EXPECT_LT(glm::length(plug->Position() - rope->ParticleWorldPosition(rope->SolverIndices()[0])), 0.1f);
}

INSTANTIATE_TEST_SUITE_P(Cases, RopeVelocityBound,
                         ::testing::Values(BoundCase{"TeleportedStanding", Jolt::TELEPORT, Vector3(0.f)},
                                           BoundCase{"TeleportedWalkingAway", Jolt::TELEPORT, Vector3(0.f, 0.f, 5.5f)},
                                           BoundCase{"GrownStanding", Jolt::GROW, Vector3(0.f)},
                                           BoundCase{"GrownWalkingAway", Jolt::GROW, Vector3(0.f, 0.f, 5.5f)}),
                         [](const auto& tp) { return std::string(tp.param.name); });

}  // namespace
}  // namespace ropetest
