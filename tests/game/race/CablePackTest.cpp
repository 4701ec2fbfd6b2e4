// The pack's cable template (a racer's ropePrefab): its pieces reach each other inside a copy,
// and a copy laid between two holders the way a racer lays it holds both ends, grows to its
// length, follows a holder that walks away and is drawn as a tube in the cable's colour.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>

#include "PackFixture.h"
#include "PackPhoto.h"
#include "engine/core/Transform.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/render/MeshRenderer.h"
#include "engine/rope/ColliderWrapper.h"
#include "engine/rope/RigidBodyWrapper.h"
#include "engine/rope/Solver.h"
#include "game/race/OrvLumoRope.h"

namespace {

using engine::Vector3;

// Builds a physics world, the pack's colour definition, a rope solver and the pack's cable
// template on top of the base scene, then drives one copied cable through a racer's steps. The
// world is created before the solver, and both must exist before a cable is laid. Lay copies, lays
// and pins the cable but leaves it 2 units long, so a test calls GrowTo to reach its length and
// Frames to let it settle before reading positions. RacerEnd and SocketEnd read the two end
// particles, and the tests compare them with the holders, the tube mesh or a picture.
class PackCable : public packtest::PackScene {
protected:
    void SetUp() override {
        PackScene::SetUp();
        world = std::make_unique<engine::PhysicsWorld>(scene);
        auto def = db->TryLoad<CoreDef>("defs/core.json");
        // A fatal failure in SetUp makes gtest skip the test body, so the tests can use core and
        // cableTemplate without checking them again.
        ASSERT_NE(def.value, nullptr);
        core = def.value;
        level->AddComponent<CoreDefProvider>()->coreDef = core;
        solver = scene.CreateObject("Solver", &level->GetTransform())->AddComponent<lumo::Solver>();
        cableTemplate = Template("props/cable.json");
        ASSERT_NE(cableTemplate, nullptr);
    }
    void TearDown() override {
        // The physics world was built on the base fixture's scene, so it goes before the base
        // takes its own things down.
        world.reset();
        PackScene::TearDown();
    }

    lumo::ColliderWrapper* Holder(const std::string& name, const Vector3& at) {
        engine::SceneObject* o = scene.CreateObject(name, &level->GetTransform());
        o->GetTransform().SetPosition(at);
        return o->AddComponent<lumo::ColliderWrapper>();
    }

    /// What a racer does when it takes a socket: a copy under the solver, placed below the
    /// socket, laid, pinned racer end first, then given its length.
    OrvLumoRope* Lay(lumo::ColliderWrapper* racer, lumo::ColliderWrapper* socket, const std::string& colour, float length) {
        engine::SceneObject* copy = engine::Instantiate(*cableTemplate, &solver->GetTransform());
        auto* cable = copy->Find<OrvLumoRope>();
        // ASSERT_NE needs a function returning void, so this one records the failure and returns
        // null; callers must check the result before using it.
        EXPECT_NE(cable, nullptr);
        if (!cable) return nullptr;
        cable->GetTransform().SetPosition(socket->GetTransform().Position() + Vector3(0.f, -3.f, 0.f));
        const std::vector<Vector3> path{{0.f, 1.f, 0.f}, {0.f, 1.f, -length}, {0.f, 0.f, 0.f}};
        cable->Init(path, colour);
        // The cursor's position is taken from the rest length, so the length has to be worked out
        // first. Both come after Init, which lays the rope.
        cable->rope->RecalculateRestLength();
        cable->cursor->SetPositionParameter(cable->rope->RestLength());
        cable->cursor->SetDirection(true);
        cable->Pin(racer, Vector3(0.f), socket, Vector3(0.f));
        // The cable starts at 2 whatever `length` says; `length` only shapes the path, and the
        // caller grows the cable afterwards.
        cable->ChangeLength(2.f);
        return cable;
    }
    // Pin ties the racer to the first particle of the rope, so index 0 is the racer's end.
    Vector3 RacerEnd(const OrvLumoRope& c) const { return c.rope->ParticleWorldPosition(c.rope->SolverIndices()[0]); }
    Vector3 SocketEnd(const OrvLumoRope& c) const {
        const lumo::Rope& r = *c.rope;
        // The last active particle is the socket's end. The active count is used because the rope
        // also keeps pooled spares, and it is read on each call because a length change can bring
        // spares into use.
        return r.ParticleWorldPosition(r.SolverIndices()[static_cast<size_t>(r.Blueprint()->ActiveParticleCount() - 1)]);
    }
    /// The racer's per-frame steering of the rest length towards `target` at 10 units a second.
    void GrowTo(OrvLumoRope& cable, float target, float seconds) {
        // At 10 units a second, going from 2 to 12 takes one second, so a call with 2 seconds
        // spends the rest holding the target. The cast drops a fraction of a frame.
        for (int i = 0; i < static_cast<int>(seconds / DT); ++i) {
            const float now = cable.RestLength();
            // min and max stop the last step at the target instead of passing it. Once there, the
            // second branch gives the target again, so further frames hold the length steady.
            cable.ChangeLength(now < target ? std::min(target, now + 10.f * DT) : std::max(target, now - 10.f * DT));
            Frames(1);
        }
    }

    std::unique_ptr<engine::PhysicsWorld> world;
    const CoreDef* core = nullptr;
    lumo::Solver* solver = nullptr;
    const engine::SceneObject* cableTemplate = nullptr;
};

TEST_F(PackCable, PiecesPointIntoTheCopy) {
    engine::SceneObject* copy = engine::Instantiate(*cableTemplate, &solver->GetTransform());
    auto* cable = copy->Find<OrvLumoRope>();
    ASSERT_NE(cable, nullptr);
    // Each reference is compared with what a search of the copy finds, so one still aimed at the
    // template fails here.
    EXPECT_EQ(cable->rope.Get(), copy->Find<lumo::Rope>());
    EXPECT_EQ(cable->ropeExtrudedRenderer.Get(), copy->Find<lumo::RopeTube>());
    // Fatal, because the next line indexes the list.
    ASSERT_EQ(cable->meshRenderers.size(), 1u);
    EXPECT_EQ(cable->meshRenderers[0].Get(), copy->Find<engine::TubeRenderer>()) << "the tube shows the cable material";
    ASSERT_NE(cable->blueprintBase.Get(), nullptr);
    EXPECT_GT(cable->blueprintBase->pooledParticles, 100) << "spares to grow to a long cable";
    ASSERT_NE(cable->colorRopeString.Get(), nullptr);
    EXPECT_TRUE(cable->colorRopeString->GetSceneObject().IsDescendantOf(*copy));
    EXPECT_EQ(cable->colorRopeString->matType, RopeColors::Type::Anchor);
    ASSERT_NE(cable->endRope.Get(), nullptr);
    EXPECT_EQ(cable->endRope->Rope(), cable);
    EXPECT_EQ(cable->endRope->lumoCollider.Get(), cable->endRope->GetSceneObject().Find<lumo::ColliderWrapper>());
    EXPECT_NE(cable->endRope->GetSceneObject().Find<lumo::RigidBodyWrapper>(), nullptr) << "a light body follows the end";
}

TEST_F(PackCable, LaidCableHoldsBothEndsReachesItsLengthAndFollowsItsRacer) {
    lumo::ColliderWrapper* socket = Holder("Socket", {0.f, 0.5f, 0.f});
    lumo::ColliderWrapper* racer = Holder("Racer", {0.f, 0.5f, 6.f});
    OrvLumoRope* cable = Lay(racer, socket, "orange", 12.f);
    ASSERT_NE(cable, nullptr);
    EXPECT_NEAR(cable->RestLength(), 2.f, 1e-3f);

    GrowTo(*cable, 12.f, 2.f);
    EXPECT_NEAR(cable->RestLength(), 12.f, 1e-3f);
    // Extra frames at a fixed length let the solver settle before the ends are measured.
    Frames(25);
    EXPECT_LT(glm::length(RacerEnd(*cable) - racer->GetTransform().Position()), 0.02f);
    EXPECT_LT(glm::length(SocketEnd(*cable) - socket->GetTransform().Position()), 0.02f);
    EXPECT_LT(glm::length(cable->endRope->GetTransform().Position() - racer->GetTransform().Position()), 0.05f)
        << "the plug rides on the racer's end";
    // Slack lies on the ground: no particle sinks through it.
    for (int i : cable->rope->Elements()) EXPECT_GT(cable->rope->ParticleWorldPosition(i).y, -0.01f);

    // The racer walks off: the end goes with it and the cable stretches at most a little.
    racer->GetTransform().SetPosition({2.f, 0.5f, 11.f});
    // The new gap is the root of 2² + 11², about 11.2, just under the rest length of 12, so both
    // ends can be held at once.
    Frames(50);
    EXPECT_LT(glm::length(RacerEnd(*cable) - racer->GetTransform().Position()), 0.02f);
    EXPECT_LT(glm::length(SocketEnd(*cable) - socket->GetTransform().Position()), 0.02f);
    EXPECT_NEAR(cable->RestLength(), 12.f, 1e-3f);

    // Painted in the racer's colour and drawn along the particles.
    const RopeColors* orange = RopeColors::GetDef(core, "orange");
    ASSERT_NE(orange, nullptr);
    EXPECT_EQ(cable->meshRenderers[0]->SharedMaterial(), orange->ropeMat.Get());
    EXPECT_EQ(cable->colorRopeString->meshRenderers[0]->SharedMaterial(), orange->AnchorMat.Get());
    // The cast is valid only while the first renderer is the tube renderer, which
    // PiecesPointIntoTheCopy checks.
    const engine::Mesh& tube = static_cast<engine::TubeRenderer*>(cable->meshRenderers[0].Get())->TubeMesh();
    ASSERT_FALSE(tube.Vertices().empty());
    const float reach = 2.f * cable->blueprintBase->thickness * cable->ropeExtrudedRenderer->thicknessScale;
    // The ends hang at height 0.5 while slack can sag to the ground at 0, so the mesh's lower
    // corner may lie half a unit below the ends. The added 0.5 allows for that.
    EXPECT_LT(glm::length(tube.BoundsMin() - glm::min(SocketEnd(*cable), RacerEnd(*cable))), reach + 0.5f);
    EXPECT_GT(tube.BoundsMax().z, racer->GetTransform().Position().z - reach);
}

TEST_F(PackCable, PictureOfALaidCableShowsItsColour) {
    packtest::Photo photo;
    std::string why;
    if (!photo.Start(scene, 320, 240, why)) GTEST_SKIP() << "no off-screen rendering here: " << why;
    lumo::ColliderWrapper* socket = Holder("Socket", {-3.f, 0.4f, 0.f});
    lumo::ColliderWrapper* racer = Holder("Racer", {3.f, 0.4f, 1.f});
    // The holders are about 6.1 apart, so a length of 9 leaves some 3 units of slack. Growing from
    // 2 takes 0.7 of the second given below.
    OrvLumoRope* cable = Lay(racer, socket, "purple", 9.f);
    ASSERT_NE(cable, nullptr);
    GrowTo(*cable, 9.f, 1.f);
    Frames(50);
    photo.Aim({0.f, 4.5f, -6.f}, {0.f, 0.2f, 0.5f}, 45.f);
    const packtest::Picture picture = photo.Shoot("cable");
    const RopeColors* purple = RopeColors::GetDef(core, "purple");
    ASSERT_NE(purple, nullptr);
    // Only a minimum count is asked for, so the exact course of the settled cable does not matter.
    EXPECT_GT(picture.CountShaded(purple->ropeMat->color), 300) << "the tube is drawn in the cable's colour";
}

}  // namespace
