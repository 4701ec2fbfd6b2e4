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

TEST(RopeCursor, GrowingPastTheSparesTakesMoreFromTheSolverAndStretchesOnlyWhenItIsFull) {
    // 1 unit at a spacing of 0.2 (6 particles) with 50 spares; grown to 16 units it needs 80
    // particles, 25 more than it holds.
    struct Case {
        const char* name;
        int solverRoom;
        bool stretches;
    } cases[] = {
        {"room for another pool", 4096, false},
        {"room for just what it needs", 56 + 26, false},
        {"no room", 56, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RopeWorld w;
        w.solver->maxParticles = c.solverRoom;
        lumo::Rope* rope = w.Line({0.f, 1.f, 0.f}, {1.f, 1.f, 0.f}, 0.05f, 50);
        ASSERT_EQ(rope->ParticleCount() + rope->SpareCount(), 56);
        auto* cursor = rope->GetSceneObject().Find<lumo::RopeCursor>();
        engine::LogCapture log;
        for (float length = 2.f; length <= 16.f; length += 0.5f) cursor->ChangeLength(length);
        EXPECT_NEAR(rope->RestLength(), 16.f, 1e-3f);
        int stretched = 0;
        for (int i = 0; i + 1 < rope->ParticleCount(); ++i) stretched += rope->SegmentRestLength(i) > 0.2f + 1e-4f ? 1 : 0;
        EXPECT_EQ(stretched, c.stretches ? 1 : 0);
        EXPECT_EQ(log.Count(engine::LogLevel::WARNING, "no spare"), c.stretches ? 1 : 0) << "warned once per rope";
        // Every particle it took, the first pool's and the later ones, is simulated in place and
        // goes back to the solver with the rope.
        for (int i : rope->Elements()) EXPECT_NE(rope->ParticleWorldPosition(i), Vector3(0.f)) << "particle " << i;
        w.Run(0.2f);
        EXPECT_TRUE(RopeWorld::AllFinite(*rope));
        cursor->ChangeLength(1.f);
        EXPECT_EQ(rope->ParticleCount(), 6) << "shrinking hands the particles back to the spares";
        engine::SceneObject::Destroy(&rope->GetSceneObject());
        w.Run(0.02f);
        EXPECT_EQ(w.solver->UsedParticleCount(), 0);
    }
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
