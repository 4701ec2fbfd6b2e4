// Distance constraints hold a hanging rope at its rest length, whether it has an odd or an even
// number of particles (the two colours of segments differ by one then), and a compliant rope
// gives a little under its own weight without passing the tether's bound.
#include "RopeWorld.h"

namespace ropetest {
namespace {

struct StretchCase {
    const char* name;
    float length;      // laid level from the anchor
    bool oddCount;     // expected parity of the particle count
    float compliance;  // blueprint stretch compliance
};

class RopeStretch : public ::testing::TestWithParam<StretchCase> {};

TEST_P(RopeStretch, HangingRopeKeepsItsRestLength) {
    const StretchCase c = GetParam();
    RopeWorld w;
    const Vector3 top{0.f, 6.f, 0.f};
    auto* obj = w.scene.CreateObject("Rope", &w.solver->GetTransform());
    auto* rope = obj->AddComponent<lumo::Rope>();
    lumo::RopeBlueprint* bp = w.Blueprint({top, top + Vector3(c.length, 0.f, 0.f)});
    bp->stretchCompliance = c.compliance;
    ASSERT_TRUE(rope->SetBlueprint(bp));
    ASSERT_EQ(rope->ParticleCount() % 2 == 1, c.oddCount) << rope->ParticleCount() << " particles";
    lumo::PinConstraints& pc = rope->GetPinConstraints();
    lumo::PinBatch batch;
    batch.AddPin(rope->SolverIndices()[0], w.Anchor(top), Vector3(0.f), {1, 0, 0, 0}, 0.f, 0.f, INFINITY);
    batch.SetActiveCount(1);
    pc.AddBatch(std::move(batch));
    rope->SetConstraintsDirty();
    w.Run(3.f);

    const float rest = rope->RestLength();
    const float stretch = rope->CalculateLength() / rest - 1.f;
    if (c.compliance > 0.f) {
        EXPECT_GT(stretch, 0.005f);
    } else {
        EXPECT_LT(std::fabs(stretch), 0.005f);
    }
    // Never past the tether's bound, measured from the anchor.
    const auto& el = rope->Elements();
    const Vector3 end = rope->ParticleWorldPosition(el.back());
    EXPECT_LE(glm::length(end - top), rest * (1.f + rope->MaxStretch()) + 1e-3f);
    EXPECT_LT(end.y, top.y - rest * 0.8f);  // it swung down and hangs
    EXPECT_EQ(rope->ParticleWorldPosition(el.front()), top);
    EXPECT_TRUE(RopeWorld::AllFinite(*rope));
}

INSTANTIATE_TEST_SUITE_P(Cases, RopeStretch,
                         ::testing::Values(StretchCase{"RigidOdd", 2.f, true, 0.f},
                                           StretchCase{"RigidEven", 2.2f, false, 0.f},
                                           StretchCase{"Compliant", 2.f, true, 2e-4f}),
                         [](const auto& tp) { return std::string(tp.param.name); });

}  // namespace
}  // namespace ropetest
