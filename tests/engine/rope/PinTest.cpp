// Pins hold particles at their collider's local offset; deactivated or uncounted pins do nothing;
// changes reach the solver once the rope's pins are marked changed.
#include "RopeWorld.h"

namespace ropetest {
namespace {

// The anchors stand 2 units apart and Tether lays the rope straight between them, so both ends
// start on their pins. An end found elsewhere after the run has therefore been let go.
const Vector3 LEFT{-1.f, 2.f, 0.f};
const Vector3 RIGHT{1.f, 2.f, 0.f};

struct PinCase {
    const char* name;
    int deactivate;    // pin index to deactivate, -1 none
    // PinEnds activates both of its pins, so leaving the count alone means 2. A count given here
    // is applied after any deactivation.
    int activeCount;   // -1: leave at 2
    bool markChanged;
    bool firstHeld;    // particle 0 still at LEFT after a second
    bool lastHeld;     // last particle still at RIGHT
};

class RopePins : public ::testing::TestWithParam<PinCase> {};

TEST_P(RopePins, OnlyActivePinsHold) {
    const PinCase c = GetParam();
    RopeWorld w;
    lumo::Rope* rope = w.Tether(w.Anchor(LEFT), w.Anchor(RIGHT));
    w.Run(0.2f);  // the pins are live first
    // Held by reference so that the edits land in the rope's own batch. PinEnds leaves exactly one
    // batch there, hence index 0.
    lumo::PinBatch& batch = rope->GetPinConstraints().GetBatch(0);
    if (c.deactivate >= 0) batch.DeactivateConstraint(c.deactivate);
    if (c.activeCount >= 0) batch.SetActiveCount(c.activeCount);
    // Without this call the solver goes on with the pins it took over during the first run; the
    // unmarked case expects both ends to stay held although one pin was deactivated.
    if (c.markChanged) rope->SetConstraintsDirty();
    w.Run(1.f);

    const Vector3 first = rope->ParticleWorldPosition(rope->SolverIndices()[0]);
    const Vector3 last = rope->ParticleWorldPosition(rope->Elements().back());
    // Comparing the two booleans checks both directions: a held end must be on its anchor, and a
    // released one must have left it.
    EXPECT_EQ(glm::length(first - LEFT) < 1e-4f, c.firstHeld) << "particle 0 at " << first.x << "," << first.y;
    EXPECT_EQ(glm::length(last - RIGHT) < 1e-4f, c.lastHeld) << "last at " << last.x << "," << last.y;
}

// Deactivating pin 0 and setting the count to 1 both leave one pin, but not the same one.
// Deactivation moves the right pin into slot 0, so the last particle stays held; the lower count
// keeps slot 0 as it was, so particle 0 does.
INSTANTIATE_TEST_SUITE_P(
    Cases, RopePins,
    ::testing::Values(PinCase{"BothActive", -1, -1, true, true, true},
                      PinCase{"FirstDeactivated", 0, -1, true, false, true},
                      PinCase{"SecondDeactivated", 1, -1, true, true, false},
                      PinCase{"ActiveCountOne", -1, 1, true, true, false},
                      PinCase{"ActiveCountZero", -1, 0, true, false, false},
                      PinCase{"NotMarkedChangedKeepsOldPins", 0, -1, false, true, true}),
    [](const auto& tp) { return std::string(tp.param.name); });

// Works on a bare batch without running the solver, so the particle numbers are mere labels; 10
// appears twice because one particle may carry several pins.
TEST(RopePinBatch, DeactivationKeepsActivePinsFirst) {
    RopeWorld w;
    auto* a = w.Anchor({0, 0, 0});
    auto* b = w.Anchor({1, 0, 0});
    auto* c = w.Anchor({2, 0, 0});
    lumo::PinBatch batch;
    const engine::Quaternion id(1, 0, 0, 0);
    batch.AddPin(10, a, {}, id, 0, 0, INFINITY);
    batch.AddPin(20, b, {}, id, 0, 0, INFINITY);
    batch.AddPin(10, c, {}, id, 0, 0, INFINITY);
    batch.SetActiveCount(3);
    // Slots a, b, c with three active become c, b with two active: the gap is filled from the end
    // of the active range, so pin indices taken before a deactivation may no longer fit.
    batch.DeactivateConstraint(0);
    EXPECT_EQ(batch.ActiveCount(), 2);
    EXPECT_EQ(batch.PinAt(0).collider.Get(), c);  // the last active one took its place
    EXPECT_EQ(batch.PinAt(1).collider.Get(), b);
    EXPECT_FALSE(batch.IsActive(2));
    batch.DeactivateConstraint(5);  // unknown: no-op
    batch.DeactivateConstraint(2);  // already inactive: no-op
    EXPECT_EQ(batch.ActiveCount(), 2);
    batch.AddPin(30, a, {}, id, 0, 0, INFINITY);  // appended pins wait outside the active range
    EXPECT_EQ(batch.ActiveCount(), 2);
    // The request is clamped to the pins stored. Reaching 4 also shows that the deactivated pin
    // was kept: three added at first plus the one appended.
    batch.SetActiveCount(99);
    EXPECT_EQ(batch.ActiveCount(), 4);
}

TEST(RopePins, PinFollowsAMovedAndTurnedColliderAtItsLocalOffset) {
    RopeWorld w;
    auto* left = w.Anchor(LEFT);
    auto* right = w.Anchor(RIGHT);
    lumo::Rope* rope = w.Line(LEFT, RIGHT);
    lumo::PinBatch batch;
    const engine::Quaternion id(1, 0, 0, 0);
    const Vector3 offset{0.f, 0.5f, 0.f};
    // The particle is laid at the anchor itself, half a unit below its pin point, so the first run
    // already has to pull it up to the offset.
    batch.AddPin(rope->SolverIndices()[0], left, offset, id, 0, 0, INFINITY);
    batch.AddPin(rope->Elements().back(), right, Vector3(0.f), id, 0, 0, INFINITY);
    batch.SetActiveCount(2);
    rope->GetPinConstraints().AddBatch(std::move(batch));
    rope->SetConstraintsDirty();
    w.Run(0.1f);
    left->GetTransform().SetPosition({-1.5f, 2.5f, 0.5f});
    // The quarter turn about z swings the offset from the y axis onto the x axis. A pin that
    // followed only the position would miss the wanted point by about 0.7, far beyond the
    // tolerance.
    left->GetTransform().SetEulerAngles({0.f, 0.f, 90.f});
    w.Run(0.1f);
    const Vector3 want = left->GetTransform().TransformPoint(offset);
    EXPECT_LT(glm::length(rope->ParticleWorldPosition(rope->SolverIndices()[0]) - want), 1e-4f);
}

TEST(RopePins, ABrokenPinLetsGo) {
    RopeWorld w;
    auto body = w.MakeBody({0.f, 0.f, 3.f}, 1.f);
    auto* socket = w.Anchor({0.f, 0.5f, 0.f});
    lumo::Rope* rope = w.Line({0.f, 0.f, 3.f}, {0.f, 0.5f, 0.f});
    lumo::PinBatch batch;
    const engine::Quaternion id(1, 0, 0, 0);
    batch.AddPin(rope->SolverIndices()[0], body.collider, {}, id, 0, 0, 5.f);  // breaks past 5 N
    // Only the body's pin has a finite limit, so the socket's pin is sure to be the one left.
    batch.AddPin(rope->Elements().back(), socket, {}, id, 0, 0, INFINITY);
    batch.SetActiveCount(2);
    rope->GetPinConstraints().AddBatch(std::move(batch));
    rope->SetConstraintsDirty();
    // Going from rest to 20 units/s within one 0.02 s step is an acceleration of 1000 on a mass of
    // 1, so the pull on the rope far exceeds the limit of 5.
    body.driver->target = {0.f, 0.f, 20.f};
    w.Run(2.f);
    // The break shows in the rope's own batch, with the same effect as a deactivation: the count
    // drops from 2 to 1 and the socket's pin moves to slot 0.
    EXPECT_EQ(rope->GetPinConstraints().GetBatch(0).ActiveCount(), 1);
    EXPECT_EQ(rope->GetPinConstraints().GetBatch(0).PinAt(0).collider.Get(), socket);
    // The rope is only about 3 units long, so a body still tied to the socket could not get near
    // 10; running free from z 3 for 2 s it comes to about 43.
    EXPECT_GT(body.body->Position().z, 10.f);  // the body ran off without its cable
}

}  // namespace
}  // namespace ropetest
