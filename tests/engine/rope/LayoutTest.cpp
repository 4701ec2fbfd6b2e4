// The solver keeps what follows from a rope's layout (masses, rest lengths, which particles are
// pinned) from step to step; a change that leaves the particles as they are must still reach it.
#include "RopeWorld.h"

namespace ropetest {
namespace {

// Where along the rope the cursor sits: the solver reads again only the segment it changed and
// what lies after it.
class RopeLayoutCursor : public ::testing::TestWithParam<float> {};

TEST_P(RopeLayoutCursor, ShorteningOneSegmentInPlaceShortensTheHangingRope) {
    RopeWorld w;
    const Vector3 top{0.f, 6.f, 0.f};
    // Laid straight down: it hangs at its rest length from the first step on.
    lumo::Rope* rope = w.Line(top, top - Vector3(0.f, 2.f, 0.f));
    lumo::PinBatch batch;
    batch.AddPin(rope->SolverIndices()[0], w.Anchor(top), Vector3(0.f), {1, 0, 0, 0}, 0.f, 0.f, INFINITY);
    batch.SetActiveCount(1);
    rope->GetPinConstraints().AddBatch(std::move(batch));
    rope->SetConstraintsDirty();
    w.Run(1.f);
    const int count = rope->ParticleCount();
    auto hanging = [&] { return glm::length(rope->ParticleWorldPosition(rope->Elements().back()) - top); };
    ASSERT_NEAR(hanging(), 2.f, 0.02f);

    // Less than a segment off: the cursor's segment gets shorter, no particle leaves.
    auto* cursor = rope->GetSceneObject().Find<lumo::RopeCursor>();
    cursor->SetPositionParameter(GetParam());
    cursor->ChangeLength(1.9f);
    ASSERT_EQ(rope->ParticleCount(), count);
    w.Run(1.f);
    EXPECT_NEAR(hanging(), 1.9f, 0.02f);
}

INSTANTIATE_TEST_SUITE_P(Positions, RopeLayoutCursor, ::testing::Values(0.f, 0.5f, 1.f));

TEST(RopeLayout, AnAnchorSwitchedOffLetsItsEndFallAndSwitchedOnHoldsItAgain) {
    RopeWorld w;
    lumo::ColliderWrapper* left = w.Anchor({0.f, 4.f, 0.f});
    lumo::ColliderWrapper* right = w.Anchor({2.f, 4.f, 0.f});
    lumo::Rope* rope = w.Tether(left, right);
    w.Run(0.5f);
    auto end = [&] { return rope->ParticleWorldPosition(rope->Elements().back()); };
    ASSERT_EQ(end(), right->GetTransform().Position());

    // The pins stay as they are; only the anchor's object goes inactive.
    right->GetSceneObject().SetActive(false);
    w.Run(1.f);
    EXPECT_LT(end().y, 3.f) << "the free end should hang from the other anchor";

    right->GetSceneObject().SetActive(true);
    w.Run(0.5f);
    EXPECT_EQ(end(), right->GetTransform().Position());
    EXPECT_TRUE(RopeWorld::AllFinite(*rope));
}

}  // namespace
}  // namespace ropetest
