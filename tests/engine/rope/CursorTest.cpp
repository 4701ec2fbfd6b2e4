// The cursor sets the rest length by adding or removing particles next to it and leaves the
// rest of the rope where it was.
#include <map>

#include "RopeWorld.h"
#include "engine/core/Log.h"

namespace ropetest {
namespace {

struct CursorCase {
    const char* name;
    float mu;
    bool towardsEnd;
    float length;
};

class RopeCursorLength : public ::testing::TestWithParam<CursorCase> {};

TEST_P(RopeCursorLength, RestLengthBecomesTheAskedValueAndTheRestStays) {
    const CursorCase c = GetParam();
    RopeWorld w;
    // 5 units at a spacing of 0.2: 26 particles.
    lumo::Rope* rope = w.Line({0.f, 1.f, 0.f}, {5.f, 1.f, 0.f});
    ASSERT_NEAR(rope->RestLength(), 5.f, 1e-4f);
    std::map<int, Vector3> before;
    for (int i : rope->Elements()) before[i] = rope->ParticleWorldPosition(i);
    const int first = rope->Elements().front();
    const int last = rope->Elements().back();

    auto* cursor = rope->GetSceneObject().Find<lumo::RopeCursor>();
    cursor->SetPositionParameter(c.mu);
    cursor->SetDirection(c.towardsEnd);
    cursor->ChangeLength(c.length);

    EXPECT_NEAR(rope->RestLength(), c.length, 1e-3f);
    float sum = 0.f;
    for (int i = 0; i + 1 < rope->ParticleCount(); ++i) sum += rope->SegmentRestLength(i);
    EXPECT_NEAR(sum, c.length, 1e-3f);
    // The ends stay the ends; nothing that stayed in the rope moved.
    EXPECT_EQ(rope->Elements().front(), first);
    EXPECT_EQ(rope->Elements().back(), last);
    EXPECT_EQ(rope->SolverIndices()[0], first);
    for (int i : rope->Elements()) {
        auto it = before.find(i);
        if (it != before.end()) {
            EXPECT_EQ(rope->ParticleWorldPosition(i), it->second) << "particle " << i;
        }
    }
    // Away from the cursor the rest distances are the blueprint's: every segment but the
    // cursor's own is within the spacing.
    int longer = 0;
    for (int i = 0; i + 1 < rope->ParticleCount(); ++i)
        if (std::fabs(rope->SegmentRestLength(i) - 0.2f) > 1e-4f) ++longer;
    EXPECT_LE(longer, 1);
    EXPECT_TRUE(RopeWorld::AllFinite(*rope));
}

INSTANTIATE_TEST_SUITE_P(
    Cases, RopeCursorLength,
    ::testing::Values(CursorCase{"GrowAtStart", 0.f, true, 7.3f}, CursorCase{"ShrinkAtStart", 0.f, true, 2.45f},
                      CursorCase{"ToZero", 0.f, true, 0.f}, CursorCase{"TinyGrowth", 0.f, true, 5.01f},
                      CursorCase{"Unchanged", 0.f, true, 5.f}, CursorCase{"GrowAtEndBackwards", 1.f, false, 6.5f},
                      CursorCase{"ShrinkAtEndBackwards", 1.f, false, 1.1f},
                      CursorCase{"ShrinkFromMiddleTowardsEnd", 0.5f, true, 3.f}),
    [](const auto& tp) { return std::string(tp.param.name); });

TEST(RopeCursor, GrowingAndShrinkingBackRestoresTheParticleCount) {
    RopeWorld w;
    lumo::Rope* rope = w.Line({0.f, 1.f, 0.f}, {5.f, 1.f, 0.f});
    auto* cursor = rope->GetSceneObject().Find<lumo::RopeCursor>();
    const int count = rope->ParticleCount();
    const int spares = rope->SpareCount();
    cursor->ChangeLength(9.f);
    EXPECT_GT(rope->ParticleCount(), count);
    EXPECT_EQ(rope->ParticleCount() + rope->SpareCount(), count + spares);
    cursor->ChangeLength(5.f);
    EXPECT_EQ(rope->ParticleCount(), count);
    EXPECT_NEAR(rope->RestLength(), 5.f, 1e-3f);
}

TEST(RopeCursor, BadLengthsGiveDefinedResults) {
    RopeWorld w;
    lumo::Rope* rope = w.Line({0.f, 1.f, 0.f}, {2.f, 1.f, 0.f});
    auto* cursor = rope->GetSceneObject().Find<lumo::RopeCursor>();
    engine::LogCapture log;
    cursor->ChangeLength(-3.f);
    EXPECT_EQ(rope->RestLength(), 0.f);
    EXPECT_TRUE(log.Contains(engine::LogLevel::WARNING, "negative"));
    EXPECT_EQ(rope->ParticleCount(), 2);  // the two ends remain

    cursor->ChangeLength(NAN);
    EXPECT_EQ(rope->RestLength(), 0.f);
    EXPECT_TRUE(log.Contains(engine::LogLevel::ERROR, "not a number"));

    w.Run(0.5f);  // a zero-length rope simulates without NaN
    EXPECT_TRUE(RopeWorld::AllFinite(*rope));
    cursor->ChangeLength(1.f);
    EXPECT_NEAR(rope->RestLength(), 1.f, 1e-3f);
}

TEST(RopeCursor, WithoutSparesTheCursorSegmentStretchesToTheAskedLength) {
    RopeWorld w;
    lumo::Rope* rope = w.Line({0.f, 1.f, 0.f}, {1.f, 1.f, 0.f}, 0.05f, 2);
    auto* cursor = rope->GetSceneObject().Find<lumo::RopeCursor>();
    engine::LogCapture log;
    cursor->ChangeLength(4.f);
    EXPECT_NEAR(rope->RestLength(), 4.f, 1e-3f);
    EXPECT_EQ(rope->SpareCount(), 0);
    EXPECT_EQ(log.Count(engine::LogLevel::WARNING, "no spare"), 1);
    cursor->ChangeLength(6.f);
    EXPECT_EQ(log.Count(engine::LogLevel::WARNING, "no spare"), 1);  // warned once per rope
}

TEST(RopeCursor, CoincidentLaidCableGrowsWithoutNaN) {
    // The game lays a cable with every control point at one place, then lengthens it.
    RopeWorld w;
    auto* obj = w.scene.CreateObject("Cable", &w.solver->GetTransform());
    auto* rope = obj->AddComponent<lumo::Rope>();
    auto* cursor = obj->AddComponent<lumo::RopeCursor>();
    const Vector3 p{1.f, 0.5f, 1.f};
    lumo::RopeBlueprint* bp = w.Blueprint({p, p, p});
    EXPECT_EQ(bp->ActiveParticleCount(), 3);
    ASSERT_TRUE(rope->SetBlueprint(bp));
    rope->RecalculateRestLength();
    EXPECT_EQ(rope->RestLength(), 0.f);
    auto* a = w.Anchor(p);
    RopeWorld::PinEnds(*rope, a, a);
    cursor->ChangeLength(2.f);
    EXPECT_NEAR(rope->RestLength(), 2.f, 1e-3f);
    w.Run(1.f);
    EXPECT_TRUE(RopeWorld::AllFinite(*rope));
    EXPECT_LE(rope->CalculateLength(), 2.f * (1.f + rope->MaxStretch()) + 1e-3f);
}

TEST(RopeCursor, WithoutALoadedRopeItReportsAndChangesNothing) {
    RopeWorld w;
    auto* obj = w.scene.CreateObject("Lonely");
    auto* cursor = obj->AddComponent<lumo::RopeCursor>();
    engine::LogCapture log;
    cursor->ChangeLength(3.f);
    EXPECT_TRUE(log.Contains(engine::LogLevel::ERROR, "no loaded rope"));
}

}  // namespace
}  // namespace ropetest
