// The cable wrapper and its plug: laying a cable from a template copy, pinning it with and
// without a plug, letting go of the racer-side end, re-anchoring, painting, and the plug's
// orientation.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "CableFixture.h"
#include "engine/core/Log.h"

namespace cabletest {
namespace {

using engine::LogCapture;
using engine::LogLevel;
using ::testing::UnorderedElementsAre;

// Drives the cable wrapper through laying, pinning, release, re-anchoring and painting, and the
// plug through its orientation rules, all on the shared cable scene. Most checks look at what the
// wrapper left in the rope's first pin batch, and some then run frames to see that the solver
// agrees. Init has to come before Pin and ChangeLength; tests that break this order expect a log
// message and no change. The suite names are aliases of the same fixture, so each test gets a
// fresh scene. EPS is the default tolerance for positions.
constexpr float EPS = 1e-4f;

// Each axis is checked separately so that a failure shows which one is off.
void ExpectNear(const Vector3& a, const Vector3& b, float eps = EPS) {
    EXPECT_NEAR(a.x, b.x, eps);
    EXPECT_NEAR(a.y, b.y, eps);
    EXPECT_NEAR(a.z, b.z, eps);
}

// A quaternion and its negative are the same rotation, hence the absolute value. The dot product
// is the cosine of half the angle between the two, so this limit accepts a difference of about
// half a degree.
bool SameRotation(const engine::Quaternion& a, const engine::Quaternion& b) {
    return std::abs(glm::dot(a, b)) > 1.f - 1e-5f;
}

using CableInit = CableScene;

TEST_F(CableInit, LaysOneCoincidentControlPointPerPathPointOnACopyOfTheBlueprint) {
    // The asset's own path and first-particle filter; the copy must take the filter and leave
    // the asset's path alone.
    const lumo::Filter filter = lumo::MakeFilter(4, 0x00F0);
    blueprintBase.path.AddControlPoint({0, 0, 0}, {0, 0, -1}, {0, 0, 1}, {0, 1, 0}, 1.f, 1.f, 1.f, filter, {}, "a");
    blueprintBase.path.AddControlPoint({0, 0, 3}, {0, 0, -1}, {0, 0, 1}, {0, 1, 0}, 1.f, 1.f, 1.f, filter, {}, "b");
    // Generated now so that the asset has particles of its own; their number is compared after
    // Init to show that laying worked on a copy.
    ASSERT_TRUE(blueprintBase.GenerateImmediate());
    const int baseParticles = blueprintBase.ParticleCount();

    OrvLumoRope* cable = NewCable();
    cable->GetTransform().SetPosition({2.f, -3.f, 1.f});
    cable->GetTransform().SetRotation(engine::math::Euler({0.f, 90.f, 0.f}));  // forward = +x
    // The middle point lies far from the first on purpose, since the checks below expect every
    // control point at the first one.
    const std::vector<Vector3> path{{0.f, 1.f, 0.f}, {0.f, 1.f, -10.5f}, {0.f, 0.f, 0.f}};
    cable->Init(path, "red");

    ASSERT_TRUE(cable->blueprint);
    const lumo::RopePath& laid = cable->blueprint->path;
    ASSERT_EQ(laid.ControlPointCount(), 3u);
    const Vector3 forward(1.f, 0.f, 0.f);
    for (size_t i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        const lumo::ControlPoint& cp = laid.points[i];
        EXPECT_EQ(cp.name, std::to_string(i));
        // The path contributes only its number of points and its first position. Starting from a
        // single spot gives the cable no length, and ChangeLength then grows it.
        ExpectNear(cp.position, path[0]);
        // The tangents follow the cable's forward axis after its rotation, here +x, while the
        // position above is stored as given.
        ExpectNear(cp.inTangent, -forward);
        ExpectNear(cp.outTangent, forward);
        ExpectNear(cp.normal, Vector3(0.f, 1.f, 0.f));
        EXPECT_FLOAT_EQ(cp.mass, 0.1f);
        EXPECT_FLOAT_EQ(cp.rotationalMass, 0.1f);
        EXPECT_FLOAT_EQ(cp.thickness, 1.f);
        // The filter comes from the first control point of the asset's path, not from a default.
        EXPECT_EQ(cp.filter, filter);
        EXPECT_EQ(cp.color, engine::Color(1.f, 1.f, 1.f, 1.f));
    }
    EXPECT_FALSE(laid.HasPendingChanges());
    EXPECT_EQ(blueprintBase.path.ControlPointCount(), 2u);
    EXPECT_EQ(blueprintBase.ParticleCount(), baseParticles);

    // Loaded into the solver at the cable's placement, with zero rest length.
    lumo::Rope& rope = *cable->rope;
    ASSERT_TRUE(rope.IsLoaded());
    EXPECT_EQ(rope.Blueprint(), cable->blueprint.get());
    // Three coincident control points have no distance between them, so the sum is zero.
    rope.RecalculateRestLength();
    EXPECT_FLOAT_EQ(rope.RestLength(), 0.f);
    // The cable stands at (2, -3, 1) and the first path point adds (0, 1, 0). The turn about the y
    // axis leaves that offset unchanged, which gives (2, -2, 1).
    ExpectNear(rope.ParticleWorldPosition(rope.SolverIndices()[0]), Vector3(2.f, -2.f, 1.f));
    ASSERT_TRUE(cable->cursor);
    // The template has no cursor, so laying the cable has to supply one on the rope's own object.
    EXPECT_EQ(&cable->cursor->GetSceneObject(), &rope.GetSceneObject());
    // Laying does not pin anything; that is left to Pin.
    EXPECT_EQ(rope.GetPinConstraints().BatchCount(), 0);

    // Painted, and the plug back on.
    EXPECT_EQ(cable->color, "red");
    EXPECT_EQ(cable->meshRenderers[0]->SharedMaterial(), Colour("red").ropeMat.Get());
    EXPECT_EQ(cable->colorRopeString->color, "red");
    EXPECT_EQ(cable->colorRopeString->meshRenderers[0]->SharedMaterial(), Colour("red").AnchorMat.Get());
    EXPECT_TRUE(cable->endRope->GetSceneObject().IsSelfActive());
    // The copy's references point into the copy, not at the template.
    EXPECT_EQ(cable->endRope->Rope(), cable);
    EXPECT_TRUE(cable->GetSceneObject().IsDescendantOf(solver->GetSceneObject()));
}

TEST_F(CableInit, RefusesToLayWithoutRopeBlueprintOrPath) {
    struct Case {
        const char* name;
        bool dropRope, dropBlueprint, emptyPath;
    };
    const Case cases[] = {
        {"no rope", true, false, false},
        {"no blueprint", false, true, false},
        {"empty path", false, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        OrvLumoRope* cable = NewCable();
        // Kept aside because one case clears the wrapper's reference, and the rope still has to be
        // checked afterwards.
        lumo::Rope* rope = cable->rope.Get();
        if (c.dropRope) cable->rope = nullptr;
        if (c.dropBlueprint) cable->blueprintBase = nullptr;
        std::vector<Vector3> path;
        if (!c.emptyPath) path = {{0, 1, 0}, {0, 1, -2}, {0, 0, 0}};
        // The capture starts after the set-up, so only messages from Init are counted.
        LogCapture log;
        cable->Init(path, "red");
        EXPECT_EQ(log.Count(LogLevel::ERROR, "cannot be laid"), 1);
        EXPECT_FALSE(rope->IsLoaded());
        // An empty colour and a missing blueprint show that the refusal comes before anything on
        // the wrapper is changed.
        EXPECT_TRUE(cable->color.empty());
        EXPECT_FALSE(cable->blueprint);
    }
}

using CablePin = CableScene;

TEST_F(CablePin, PinsRacerEndSocketEndAndPlugInThatOrder) {
    for (bool withPlug : {true, false}) {
        SCOPED_TRACE(withPlug ? "with plug" : "without plug");
        lumo::ColliderWrapper* racer = Holder("Racer", {1.f, 0.f, 4.f});
        NewAnchorTrigger* socket = Socket("Socket", {0.f, 0.f, 0.f});
        // Slack (5 units over a 4.1 unit gap): the pins alone decide where the ends go.
        OrvLumoRope* cable = LayCable(racer, socket, 5.f, withPlug);
        // Pinning again replaces what was there.
        cable->Pin(racer, Vector3(0.f), socket->lumoCollider.Get(), socket->anchorOffset);

        const lumo::Rope& rope = *cable->rope;
        const int first = rope.SolverIndices()[0];
        // The index of the last particle comes from the active count, because the rope also holds
        // pooled spares that are not part of the cable.
        const int last = rope.SolverIndices()[static_cast<size_t>(rope.Blueprint()->ActiveParticleCount() - 1)];
        // The cable has been pinned twice by now. If the second call added to the first, there
        // would be another batch or twice the pins.
        ASSERT_EQ(rope.GetPinConstraints().BatchCount(), 1);
        std::vector<PinView> expected{{first, racer, Vector3(0.f)}, {last, socket->lumoCollider.Get(), socket->anchorOffset}};
        // The plug is tied to the same particle as the racer, so it stays on the cable's end even
        // when the racer's pin is let go.
        if (withPlug) expected.push_back({first, cable->endRope->lumoCollider.Get(), Vector3(0.f)});
        EXPECT_EQ(ActivePins(*cable), expected);
        const lumo::PinBatch& batch = *FirstBatch(*cable);
        // The total equals the active count, so no switched-off pins remain from the first
        // pinning.
        EXPECT_EQ(batch.Count(), static_cast<int>(expected.size()));
        for (int i = 0; i < batch.Count(); ++i) {
            // Zero compliance makes the pin rigid, and an infinite threshold means that no pull
            // can break it.
            EXPECT_EQ(batch.PinAt(i).linearCompliance, 0.f);
            EXPECT_EQ(batch.PinAt(i).rotationalCompliance, 0.f);
            EXPECT_EQ(batch.PinAt(i).breakThreshold, std::numeric_limits<float>::infinity());
            EXPECT_TRUE(SameRotation(batch.PinAt(i).restOrientation, engine::Quaternion(1, 0, 0, 0)));
        }
        // No frame has run yet, so Pin itself must have moved the plug to the racer.
        if (withPlug) ExpectNear(cable->endRope->GetTransform().Position(), racer->GetTransform().Position());

        // The solver holds both ends where the pins say.
        Frames(5);
        ExpectNear(rope.ParticleWorldPosition(first), racer->GetTransform().Position(), 1e-3f);
        // The plug is a light body drawn along by its pin, so it is given ten times the tolerance
        // of the particle.
        if (withPlug) ExpectNear(cable->endRope->GetTransform().Position(), racer->GetTransform().Position(), 1e-2f);
        ExpectNear(rope.ParticleWorldPosition(last), socket->GetTransform().Position() + socket->anchorOffset, 1e-3f);

        // Both rounds share one scene, so this round's objects are destroyed and a frame runs
        // before the next round makes its own.
        engine::SceneObject::Destroy(&cable->GetSceneObject());
        engine::SceneObject::Destroy(&racer->GetSceneObject());
        engine::SceneObject::Destroy(&socket->GetSceneObject());
        Frames(1);
    }
}

TEST_F(CablePin, PinBeforeLayingLogsAndPinsNothing) {
    OrvLumoRope* cable = NewCable();
    lumo::ColliderWrapper* racer = Holder("Racer", {0.f, 0.f, 2.f});
    LogCapture log;
    // The same holder serves for both ends, because the call has to be refused before either is
    // used.
    cable->Pin(racer, Vector3(0.f), racer, Vector3(0.f));
    EXPECT_EQ(log.Count(LogLevel::ERROR, "before it is laid"), 1);
    EXPECT_EQ(cable->rope->GetPinConstraints().BatchCount(), 0);
}

TEST_F(CablePin, LoseFirstConstraintFreesOnlyTheRacerSideEnd) {
    struct Case {
        const char* name;
        bool pinned;
        bool withPlug;
        // The number of active pins expected afterwards, where -1 stands for a rope that has no
        // batch at all.
        int activeAfter;
    };
    const Case cases[] = {
        {"empty container", false, true, -1},
        {"with plug", true, true, 2},
        {"without plug", true, false, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        lumo::ColliderWrapper* racer = Holder("Racer", {0.f, 0.f, 3.f});
        NewAnchorTrigger* socket = Socket("Socket", {0.f, 0.f, 0.f});
        OrvLumoRope* cable = LayCable(racer, socket, 3.f, c.withPlug);
        // Clearing the batches after laying leaves a laid cable with no pins, which
        // LoseFirstConstraint has to accept without adding any.
        if (!c.pinned) cable->rope->GetPinConstraints().RemoveAllBatches();
        cable->LoseFirstConstraint();

        const lumo::Rope& rope = *cable->rope;
        if (c.activeAfter < 0) {
            EXPECT_EQ(rope.GetPinConstraints().BatchCount(), 0);
        } else {
            const int first = rope.SolverIndices()[0];
            const int last = rope.SolverIndices()[static_cast<size_t>(rope.Blueprint()->ActiveParticleCount() - 1)];
            const PinView socketPin{last, socket->lumoCollider.Get(), socket->anchorOffset};
            // The order is not compared: a batch keeps its active pins first, so switching one off
            // can move the others. With a plug, three pins become two active and one inactive;
            // without it, two become one and one.
            if (c.withPlug)
                EXPECT_THAT(ActivePins(*cable),
                            UnorderedElementsAre(socketPin, PinView{first, cable->endRope->lumoCollider.Get(), Vector3(0.f)}));
            else
                EXPECT_THAT(ActivePins(*cable), UnorderedElementsAre(socketPin));
            EXPECT_EQ(FirstBatch(*cable)->Count(), c.activeAfter + 1);  // the lost pin is kept, inactive
        }
        if (!c.withPlug) {
            // Nothing holds the racer-side end any more: the racer walks off without it.
            racer->GetTransform().SetPosition({6.f, 0.f, 3.f});
            Frames(10);
            // The cable is 3 long and its other end stays at the socket near the origin, while the
            // racer now stands about 6.7 away. A free end is therefore more than 3 units from the
            // racer, and a held one would be almost on it.
            EXPECT_GT(engine::math::Distance(rope.ParticleWorldPosition(rope.SolverIndices()[0]), racer->GetTransform().Position()),
                      2.f);
        }
        engine::SceneObject::Destroy(&cable->GetSceneObject());
        engine::SceneObject::Destroy(&racer->GetSceneObject());
        engine::SceneObject::Destroy(&socket->GetSceneObject());
        Frames(1);
    }
}

TEST_F(CablePin, ReanchoringAppendsAnInactivePinOfTheRacerSideEnd) {
    lumo::ColliderWrapper* racer = Holder("Racer", {0.f, 0.f, 3.f});
    lumo::ColliderWrapper* door = Holder("Door", {3.f, 0.f, 3.f});
    NewAnchorTrigger* socket = Socket("Socket", {0.f, 0.f, 0.f});
    OrvLumoRope* cable = LayCable(racer, socket, 3.f);
    const std::vector<PinView> before = ActivePins(*cable);

    // The three pins made by LayCable stay active and in order, so the new one sits at index 3,
    // just past the active ones, and holds nothing yet.
    cable->RemoveFirstConstraintAndAddConstraint(door, {0.f, 0.25f, 0.f});
    const lumo::PinBatch& batch = *FirstBatch(*cable);
    EXPECT_EQ(batch.Count(), 4);
    EXPECT_EQ(ActivePins(*cable), before);
    EXPECT_EQ(batch.PinAt(3).solverIndex, cable->rope->SolverIndices()[0]);
    EXPECT_EQ(batch.PinAt(3).collider.Get(), door);
    ExpectNear(batch.PinAt(3).offset, {0.f, 0.25f, 0.f});

    // Without any batch there is nothing to add to.
    cable->rope->GetPinConstraints().RemoveAllBatches();
    // Started after the batches are removed, so the one warning counted belongs to the second
    // call.
    LogCapture log;
    cable->RemoveFirstConstraintAndAddConstraint(door, Vector3(0.f));
    EXPECT_EQ(log.Count(LogLevel::WARNING, "no pins"), 1);
    EXPECT_EQ(cable->rope->GetPinConstraints().BatchCount(), 0);
}

TEST_F(CablePin, SetMatPaintsTheCableRenderersOnly) {
    lumo::ColliderWrapper* racer = Holder("Racer", {0.f, 0.f, 3.f});
    NewAnchorTrigger* socket = Socket("Socket", {0.f, 0.f, 0.f});
    OrvLumoRope* cable = LayCable(racer, socket, 3.f);
    // Remembered before the change, because the coloured piece has to keep exactly this material
    // while the cable's own renderers are repainted.
    const engine::Material* piece = cable->colorRopeString->meshRenderers[0]->SharedMaterial();
    cable->SetMat(RopeColors::Type::RopeCharging);
    EXPECT_EQ(cable->meshRenderers[0]->SharedMaterial(), Colour("green").ropeChargingMat.Get());
    EXPECT_EQ(cable->colorRopeString->meshRenderers[0]->SharedMaterial(), piece);
    // SetMat takes only the kind of material; the colour is the one the cable was laid with, here
    // the socket's default green. Switching back therefore needs no colour name.
    cable->SetMat(RopeColors::Type::Rope);
    EXPECT_EQ(cable->meshRenderers[0]->SharedMaterial(), Colour("green").ropeMat.Get());
}

TEST_F(CablePin, LengthChangesNeedALaidCable) {
    OrvLumoRope* cable = NewCable();
    LogCapture log;
    cable->ChangeLength(4.f);
    EXPECT_EQ(log.Count(LogLevel::WARNING, "before it is laid"), 1);
    // A refused change leaves the rest length at zero, which is also what a cable that was never
    // laid reports.
    EXPECT_EQ(cable->RestLength(), 0.f);
}

using PlugOrientation = CableScene;

TEST_F(PlugOrientation, FollowsTheFirstSegmentUnlessForcedOrUndefined) {
    // An angle that none of the other cases expects, so a plug that kept its rotation can be told
    // from one that turned.
    const engine::Quaternion start = engine::math::Euler({0.f, 33.f, 0.f});
    const engine::Quaternion forced = engine::math::Euler({0.f, 180.f, 0.f});
    struct Case {
        const char* name;
        bool force;
        Vector3 p0, p1;
        engine::Quaternion expected;
    };
    // The plug looks from the second particle towards the first, that is along p0 - p1. In the
    // slope case (0, 1, 0) - (0, 0, -1) gives (0, 1, 1). Coincident particles give a zero vector,
    // which has no direction, so the rotation stays.
    const Case cases[] = {
        {"points outward along -x", false, {0, 0, 0}, {1, 0, 0}, engine::math::LookRotation({-1, 0, 0})},
        {"points up the slope", false, {0, 1, 0}, {0, 0, -1}, engine::math::LookRotation({0, 1, 1})},
        {"forced", true, {0, 0, 0}, {1, 0, 0}, forced},
        {"coincident ends keep the rotation", false, {2, 0, 2}, {2, 0, 2}, start},
    };
    lumo::ColliderWrapper* racer = Holder("Racer", {0.f, 0.f, 3.f});
    NewAnchorTrigger* socket = Socket("Socket", {0.f, 0.f, 0.f});
    OrvLumoRope* cable = LayCable(racer, socket, 2.f);
    EndRope& plug = *cable->endRope;
    const lumo::Rope& rope = *cable->rope;
    // The direction needs two particles, and the loop writes to both.
    ASSERT_GE(rope.ParticleCount(), 2);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The particles are placed by hand and no frame runs before UpdateOrientation, so the
        // solver cannot move them in between.
        solver->SetPosition(rope.Elements()[0], c.p0);
        solver->SetPosition(rope.Elements()[1], c.p1);
        // Put back for each case, so that the result of the one before cannot pass for the
        // expected rotation.
        plug.GetTransform().SetRotation(start);
        plug.forceRotation = c.force;
        plug.UpdateOrientation();
        EXPECT_TRUE(SameRotation(plug.GetTransform().Rotation(), c.expected));
    }
}

TEST_F(PlugOrientation, APlugWithoutParticlesKeepsItsRotation) {
    const engine::Quaternion start = engine::math::Euler({0.f, 33.f, 0.f});
    OrvLumoRope* unlaid = NewCable();
    EndRope& plug = *unlaid->endRope;
    plug.GetTransform().SetRotation(start);
    // Even a forced rotation is not applied while the rope has no particles, so both settings must
    // leave the plug as it was.
    for (bool force : {false, true}) {
        plug.forceRotation = force;
        plug.UpdateOrientation();  // the rope holds no particle yet
        EXPECT_TRUE(SameRotation(plug.GetTransform().Rotation(), start));
    }
    // Forcing is still on from the last pass of the loop, so this also covers a forced plug that
    // has no rope.
    plug.SetRope(nullptr);
    plug.UpdateOrientation();
    EXPECT_TRUE(SameRotation(plug.GetTransform().Rotation(), start));
}

TEST_F(PlugOrientation, EachFrameTheFreePlugFacesAwayFromTheSocketAndAForcedOneHoldsStill) {
    lumo::ColliderWrapper* racer = Holder("Racer", {0.f, 0.f, 4.f});
    NewAnchorTrigger* socket = Socket("Socket", {0.f, 0.f, 0.f});
    OrvLumoRope* cable = LayCable(racer, socket, 4.f);
    EndRope& plug = *cable->endRope;
    Frames(10);
    // The socket is at the origin and the racer at z = 4, so facing away from the socket means +z.
    // A dot product above 0.7 allows roughly 45 degrees of sag or swing.
    EXPECT_GT(glm::dot(plug.GetTransform().Forward(), Vector3(0.f, 0.f, 1.f)), 0.7f);

    plug.forceRotation = true;
    for (int i = 0; i < 10; ++i) {
        // The racer swings between about -3 and 3 on x, reaching 2.99 at i = 3, which keeps
        // turning the first segment. A plug that still followed it would leave the forced
        // rotation.
        racer->GetTransform().SetPosition({std::sin(0.5f * static_cast<float>(i)) * 3.f, 0.f, 4.f});
        Frames(1);
        EXPECT_TRUE(SameRotation(plug.GetTransform().Rotation(), plug.ForcedRotation()));
    }
}

}  // namespace
}  // namespace cabletest
