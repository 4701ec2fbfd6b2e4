// Blueprints: copies are independent, generation lays particles along the path with spares,
// bad paths give defined results; a rope loads a blueprint into the solver above it.
#include "RopeWorld.h"
#include "engine/core/Log.h"

namespace ropetest {
namespace {

// Checks the generated arrays against a straight path along z: 3 / 0.2 gives 15 segments, hence 16
// active particles at z = 0, 0.2, up to 3. The 7 spares add to the capacity but not to the length.
TEST(RopeBlueprint, GeneratesAlongThePathWithSparesAndFilters) {
    RopeWorld w;
    lumo::RopeBlueprint* bp = w.Blueprint({{0, 0, 0}, {0, 0, 3}}, 0.05f, 0.5f, 7);
    // 3 units at a spacing of 0.2.
    EXPECT_EQ(bp->ActiveParticleCount(), 16);
    EXPECT_EQ(bp->ParticleCount(), 16 + 7);
    // Filters are sized for the whole capacity, 16 + 7 = 23, so a spare has one as well.
    ASSERT_EQ(bp->filters.size(), 23u);
    EXPECT_EQ(bp->ParticleFilter(0), lumo::DEFAULT_FILTER);
    EXPECT_NEAR(bp->GeneratedRestLength(), 3.f, 1e-4f);
    for (int i = 0; i < bp->ActiveParticleCount(); ++i) {
        EXPECT_NEAR(bp->positions[static_cast<size_t>(i)].z, 0.2f * static_cast<float>(i), 1e-4f);
        EXPECT_NEAR(bp->radii[static_cast<size_t>(i)], 0.05f, 1e-6f);
        EXPECT_NEAR(bp->invMasses[static_cast<size_t>(i)], 10.f, 1e-4f);
    }
}

// Changes and regenerates a copied blueprint, then checks that the original keeps its 2 control
// points and its 11 particles (2 units at 0.2 make 10 segments). The filter set on the original
// beforehand must arrive in the copy, and from there pass through the new control points into the
// regenerated particles.
TEST(RopeBlueprint, CopyIsIndependentOfTheOriginal) {
    RopeWorld w;
    lumo::RopeBlueprint* original = w.Blueprint({{0, 0, 0}, {0, 0, 2}});
    original->filters[0] = lumo::MakeFilter(4, 0x00FF);
    lumo::RopeBlueprint copy(*original);
    const lumo::Filter filter = copy.ParticleFilter(0);
    EXPECT_EQ(filter, lumo::MakeFilter(4, 0x00FF));
    copy.path.Clear();
    for (int i = 0; i < 3; ++i)
        copy.path.AddControlPoint({5, 0, 0}, {0, 0, -1}, {0, 0, 1}, {0, 1, 0}, 0.1f, 0.1f, 1.f, filter,
                                  engine::Color(), std::to_string(i));
    copy.GenerateImmediate();
    // The two segments between the three coinciding points have no length, yet each point still
    // gets its particle: 3 particles with a rest length of 0.
    EXPECT_EQ(copy.ActiveParticleCount(), 3);  // one per control point, all at one place
    EXPECT_EQ(copy.GeneratedRestLength(), 0.f);
    EXPECT_EQ(copy.path.points[2].name, "2");
    EXPECT_EQ(copy.ParticleFilter(1), filter);
    EXPECT_EQ(original->path.ControlPointCount(), 2u);
    EXPECT_EQ(original->ActiveParticleCount(), 11);
}

TEST(RopeBlueprint, FlushPublishesPendingPathChangesOnce) {
    lumo::RopeBlueprint bp;
    int raised = 0;
    bp.path.onChanged.Subscribe([&] { ++raised; });
    // A flush with nothing pending must not notify. Later, of two flushes after one added point,
    // only the first does, which leaves the count at 1.
    bp.path.FlushEvents();
    EXPECT_EQ(raised, 0);
    bp.path.AddControlPoint({}, {}, {}, {0, 1, 0}, 0.1f, 0.1f, 1.f, lumo::DEFAULT_FILTER, engine::Color(), "0");
    EXPECT_TRUE(bp.path.HasPendingChanges());
    bp.path.FlushEvents();
    bp.path.FlushEvents();
    EXPECT_EQ(raised, 1);
}

// One path too short to make a proper rope, with what must come of it. The flag generates is the
// expected result of both GenerateImmediate and SetBlueprint, and particles is the expected count
// in both the blueprint and the rope; level and message describe the log entry that generation
// must leave.
struct BadPathCase {
    const char* name;
    int controlPoints;
    bool generates;
    int particles;
    engine::LogLevel level;
    const char* message;
};

class RopeBadPath : public ::testing::TestWithParam<BadPathCase> {};

TEST_P(RopeBadPath, GivesADefinedRope) {
    const BadPathCase c = GetParam();
    RopeWorld w;
    lumo::RopeBlueprint bp;
    for (int i = 0; i < c.controlPoints; ++i)
        bp.path.AddControlPoint({1, 2, 3}, {}, {}, {0, 1, 0}, 0.1f, 0.1f, 1.f, lumo::DEFAULT_FILTER, engine::Color(),
                                std::to_string(i));
    // The capture has to exist before GenerateImmediate runs, or the message checked below would
    // be missed.
    engine::LogCapture log;
    EXPECT_EQ(bp.GenerateImmediate(), c.generates);
    EXPECT_EQ(bp.ActiveParticleCount(), c.particles);
    EXPECT_TRUE(log.Contains(c.level, c.message));

    // The rope's object goes under the solver's, since loading a blueprint needs a solver above
    // the rope; otherwise SetBlueprint would fail for that reason and not because of the path.
    auto* obj = w.scene.CreateObject("Rope", &w.solver->GetTransform());
    auto* rope = obj->AddComponent<lumo::Rope>();
    EXPECT_EQ(rope->SetBlueprint(&bp), c.generates);
    EXPECT_EQ(rope->ParticleCount(), c.particles);
    EXPECT_EQ(rope->RestLength(), 0.f);
    // An index far beyond the loaded particles gives the zero vector, which cannot be mistaken for
    // a particle of this path at (1, 2, 3).
    EXPECT_EQ(rope->ParticleWorldPosition(12345), Vector3(0.f));
    w.Run(0.5f);
    EXPECT_TRUE(RopeWorld::AllFinite(*rope));
    // Comparing with 0 also rejects a NaN length, as any comparison with NaN is false.
    EXPECT_EQ(rope->CalculateLength() >= 0.f, true);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, RopeBadPath,
    ::testing::Values(BadPathCase{"OneControlPoint", 1, true, 2, engine::LogLevel::WARNING, "at least two"},
                      BadPathCase{"NoControlPoint", 0, false, 0, engine::LogLevel::ERROR, "no control points"}),
    [](const auto& tp) { return std::string(tp.param.name); });

TEST(RopeLoading, NeedsASolverAboveIt) {
    RopeWorld w;
    // Created without the solver's object as parent, so the valid two-point blueprint is refused
    // for want of a solver alone.
    auto* obj = w.scene.CreateObject("Stray");
    auto* rope = obj->AddComponent<lumo::Rope>();
    engine::LogCapture log;
    EXPECT_FALSE(rope->SetBlueprint(w.Blueprint({{0, 0, 0}, {1, 0, 0}})));
    EXPECT_TRUE(log.Contains(engine::LogLevel::ERROR, "no solver"));
    EXPECT_EQ(rope->ParticleCount(), 0);
}

TEST(RopeLoading, SolverIndicesFollowBlueprintOrderAndRangesAreReused) {
    RopeWorld w;
    // Room for four ropes of this size: 1 unit at 0.2 gives 6 particles, and 10 spares make it 16.
    // The limit is set before the first rope loads.
    w.solver->maxParticles = 64;
    lumo::Rope* a = w.Line({0, 1, 0}, {1, 1, 0}, 0.05f, 10);  // 6 + 10 particles
    lumo::Rope* b = w.Line({0, 1, 1}, {1, 1, 1}, 0.05f, 10);
    ASSERT_EQ(a->SolverIndices().size(), 16u);
    for (size_t k = 1; k < a->SolverIndices().size(); ++k) EXPECT_EQ(a->SolverIndices()[k], a->SolverIndices()[k - 1] + 1);
    EXPECT_EQ(b->SolverIndices()[0], a->SolverIndices().back() + 1);
    const int firstOfA = a->SolverIndices()[0];
    // Positions come from the blueprint through the rope's transform.
    EXPECT_NEAR(a->ParticleWorldPosition(a->SolverIndices()[5]).x, 1.f, 1e-5f);

    engine::SceneObject::Destroy(&a->GetSceneObject());
    // The flush completes the destruction, so that the range of a is free again before c asks for
    // one of the same size.
    w.scene.FlushDestroyed();
    EXPECT_EQ(w.solver->RopeCount(), 1u);
    lumo::Rope* c = w.Line({0, 1, 2}, {1, 1, 2}, 0.05f, 10);
    EXPECT_EQ(c->SolverIndices()[0], firstOfA);

    // Full solver: a clear error, nothing half-loaded.
    engine::LogCapture log;
    // Needs 46 particles for 9 units plus 10 spares, 56 in all, while b and c leave only 64 - 32 =
    // 32.
    lumo::Rope* d = w.Line({0, 1, 3}, {9, 1, 3}, 0.05f, 10);
    EXPECT_EQ(d->ParticleCount(), 0);
    EXPECT_TRUE(log.Contains(engine::LogLevel::ERROR, "no room"));
}

TEST(RopeLength, RestAndCurrentLengthsSumTheActiveSegments) {
    RopeWorld w;
    w.solver->gravity = Vector3(0.f);
    lumo::Rope* rope = w.Line({0, 1, 0}, {4, 1, 0});
    EXPECT_NEAR(rope->RestLength(), 4.f, 1e-4f);
    EXPECT_NEAR(rope->CalculateLength(), 4.f, 1e-4f);
    // Stretch it by hand: the current length grows, the rest length does not.
    lumo::Solver& s = *rope->GetSolver();
    // Elements holds the active particles in rope order, so its back is the rope's end; the last
    // solver index may belong to a spare.
    const int last = rope->Elements().back();
    s.SetPosition(last, s.Position(last) + Vector3(1.f, 0.f, 0.f));
    EXPECT_NEAR(rope->CalculateLength(), 5.f, 1e-4f);
    // Recalculating must sum the segments' own rest lengths. Measuring the moved positions would
    // give 5 here, not 4.
    rope->RecalculateRestLength();
    EXPECT_NEAR(rope->RestLength(), 4.f, 1e-4f);
}

// The length after a step comes from the solver's working arrays; it must be the same float,
// to the bit, as summing the written-back positions in rope order, for odd and even particle
// counts, and must follow a particle moved by hand after the step.
TEST(RopeLength, AfterAStepMatchesThePositionsToTheBit) {
    for (const float span : {3.f, 3.5f, 0.5f}) {
        SCOPED_TRACE(span);
        RopeWorld w;
        lumo::Rope* rope = w.Line({0, 2, 0}, {span, 2, 0});
        w.Run(0.3f);  // falls and bends: no two segments alike
        lumo::Solver& s = *rope->GetSolver();
        // Adds up in single precision from the first segment to the last. The order matters for
        // the exact comparisons below, because float addition rounds differently when the terms
        // are regrouped.
        auto summed = [&] {
            float sum = 0.f;
            const std::vector<int>& e = rope->Elements();
            for (size_t i = 1; i < e.size(); ++i) sum += glm::length(s.Position(e[i]) - s.Position(e[i - 1]));
            return sum;
        };
        EXPECT_EQ(rope->CalculateLength(), summed());
        const int last = rope->Elements().back();
        // No step follows this move, so a length still taken from the last step's working arrays
        // would differ from the sum over the positions.
        s.SetPosition(last, s.Position(last) + Vector3(1.f, 0.f, 0.f));
        EXPECT_EQ(rope->CalculateLength(), summed());
    }
}

TEST(RopeSimulation, HangingRopeSettlesOnTheGroundAndStaysOutOfSolids) {
    RopeWorld w;
    auto* top = w.Anchor({0.f, 3.f, 0.f});
    auto* box = w.Anchor({0.8f, 0.5f, 0.f});
    box->shape = lumo::ShapeKind::BOX;
    box->size = {1.f, 1.f, 1.f};
    // 6 units from the anchor, draped over the box and onto the ground.
    lumo::Rope* rope = w.Line({0.f, 3.f, 0.f}, {6.f, 3.f, 0.f});
    // Pins the rope's first particle to the upper anchor, leaving the rest free to fall. The batch
    // is filled and its active count set before it is moved into the rope, and the constraints are
    // marked dirty after that.
    lumo::PinBatch batch;
    batch.AddPin(rope->SolverIndices()[0], top, {}, engine::Quaternion(1, 0, 0, 0), 0, 0, INFINITY);
    batch.SetActiveCount(1);
    rope->GetPinConstraints().AddBatch(std::move(batch));
    rope->SetConstraintsDirty();
    w.Run(4.f);
    ASSERT_TRUE(RopeWorld::AllFinite(*rope));
    lumo::ColliderShape* shape = box->Shape();
    // Counts the particles lying on the ground, because a rope that never fell would pass the
    // height check in the loop as well.
    int onGround = 0;
    for (int i : rope->Elements()) {
        const Vector3 p = rope->ParticleWorldPosition(i);
        EXPECT_GE(p.y, 0.05f - 1e-3f);
        Vector3 n;
        float depth = 0.f;
        // The box spans y from 0 to 1 and x from 0.3 to 1.3, right beside the pinned end. Slight
        // contact overlap is accepted, but less than 0.02.
        if (shape->Penetration(p, 0.05f, n, depth)) {
            EXPECT_LT(depth, 0.02f) << "deep in the box at " << p.x << "," << p.y;
        }
        if (p.y < 0.06f) ++onGround;
    }
    EXPECT_GT(onGround, 3);
    // The bound scales with the rest length: for 6 units and a stretch of 0.01, say, the rope may
    // measure up to 6.06 plus the tolerance.
    EXPECT_LE(rope->CalculateLength(), rope->RestLength() * (1.f + rope->MaxStretch()) + 1e-3f);
}

}  // namespace
}  // namespace ropetest
