// Rope step cost side by side: our solver against Box2D's rope on the same particle count,
// substeps and iterations (4 ropes x 80 particles, 8 substeps of one iteration per 1/60 s step).
// Figures: ns per particle-substep ("ns_per_particle_substep") and heap allocations per step
// once warmed up ("allocs_per_step", support/AllocationCounter).
//
// Two cases. Resting: ropes hang from one fixed end. Racing, as cables are in a race: each rope
// lies on the ground between two bodies that move (one circles, the other comes and goes, so the
// rope goes slack and taut) and are coupled to its ends, across three low solids it rests on and
// is pushed around by. Box2D's rope does what it can of the same: both ends pinned and moved
// (by one shared offset: it has no second anchor), the contact tests run on its vertices after
// every substep but not fed back (it has no collision, nor a way to move a vertex), no coupling
// back to the bodies.
#include <benchmark/benchmark.h>
#include <box2d/b2_draw.h>
#include <box2d/b2_rope.h>

#include <cmath>
#include <cstdlib>
#include <memory>
#include <new>

#include "support/AllocationCounter.h"
#include <vector>

#include "engine/core/Scene.h"
#include "engine/core/Transform.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/rope/ColliderWrapper.h"
#include "engine/rope/RigidBodyWrapper.h"
#include "engine/rope/Rope.h"
#include "engine/rope/RopeBlueprint.h"
#include "engine/rope/Solver.h"

namespace {
tr::AllocationWindow allocations;
}  // namespace


namespace {

constexpr int ROPES = 4;
constexpr int PARTICLES = 80;
constexpr int SUBSTEPS = 8;
constexpr float DT = 1.f / 60.f;
constexpr float SPACING = 0.2f;

void Report(benchmark::State& state, long allocations) {
    const double work = static_cast<double>(ROPES * PARTICLES * SUBSTEPS);
    state.counters["ns_per_particle_substep"] =
        benchmark::Counter(work, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
    state.counters["allocs_per_step"] =
        static_cast<double>(allocations) / static_cast<double>(std::max<benchmark::IterationCount>(1, state.iterations()));
}

// One of Box2D's ropes along x at height `y`, PARTICLES vertices SPACING apart, tuned as our
// cables are (XPBD stretching, `bending` of b2BendingModel).
std::unique_ptr<b2Rope> MakeBox2dRope(std::vector<float>& masses, float y, std::int64_t bending) {
    std::vector<b2Vec2> vertices(PARTICLES);
    for (int i = 0; i < PARTICLES; ++i) vertices[static_cast<size_t>(i)].Set(SPACING * static_cast<float>(i), 0.f);
    b2RopeDef def;
    def.position.Set(0.f, y);
    def.vertices = vertices.data();
    def.count = PARTICLES;
    def.masses = masses.data();
    def.gravity.Set(0.f, -9.81f);
    def.tuning.stretchingModel = b2_xpbdStretchingModel;
    def.tuning.bendingModel = static_cast<b2BendingModel>(bending);
    def.tuning.damping = 0.5f;
    def.tuning.stretchStiffness = 1.f;
    def.tuning.stretchHertz = 30.f;
    def.tuning.stretchDamping = 0.f;
    auto rope = std::make_unique<b2Rope>();
    rope->Create(def);
    return rope;
}

// `count` bars across all four ropes' planes, in rows of ten below the anchors: every rope's
// bounds reach all of them as it swings down onto them. Wrappers' own boxes, or (`physics`)
// bare colliders of the scene's physics world, which the solver finds by itself.
void AddCrowd(engine::Scene& scene, int count, bool physics) {
    for (int i = 0; i < count; ++i) {
        auto* barObj = scene.CreateObject("Bar");
        barObj->GetTransform().SetPosition(
            {1.f + 1.5f * static_cast<float>(i % 10), 8.f + 3.f * static_cast<float>(i / 10), 3.f});
        const engine::Vector3 size(0.6f, 0.6f, 8.f);
        if (physics) {
            barObj->AddComponent<engine::BoxCollider>()->size = size;
            continue;
        }
        auto* bar = barObj->AddComponent<lumo::ColliderWrapper>();
        bar->shape = lumo::ShapeKind::BOX;
        bar->size = size;
    }
}

// state.range(0): 0 = ropes alone, 1 = with four box solids near them, 2 = with 40 bars near
// every rope, 3 = the same bars as colliders of a physics world (not stepped: they stand still).
void BM_LumoSolverStep(benchmark::State& state) {
    engine::Scene scene;
    std::unique_ptr<engine::PhysicsWorld> physics;
    if (state.range(0) == 3) physics = std::make_unique<engine::PhysicsWorld>(scene);
    auto* solver = scene.CreateObject("Solver")->AddComponent<lumo::Solver>();
    solver->substeps = SUBSTEPS;
    solver->iterations = 1;
    std::vector<std::unique_ptr<lumo::RopeBlueprint>> blueprints;
    for (int r = 0; r < ROPES; ++r) {
        const float z = static_cast<float>(r) * 2.f;
        const engine::Vector3 a(0.f, 20.f, z);
        const engine::Vector3 b(SPACING * (PARTICLES - 1), 20.f, z);
        auto bp = std::make_unique<lumo::RopeBlueprint>();
        bp->thickness = 0.05f;
        bp->resolution = 0.5f;  // spacing 0.2
        bp->pooledParticles = 0;
        bp->path.AddControlPoint(a, {-1, 0, 0}, {1, 0, 0}, {0, 1, 0}, 0.1f, 0.1f, 1.f, lumo::DEFAULT_FILTER, {}, "0");
        bp->path.AddControlPoint(b, {-1, 0, 0}, {1, 0, 0}, {0, 1, 0}, 0.1f, 0.1f, 1.f, lumo::DEFAULT_FILTER, {}, "1");
        bp->GenerateImmediate();
        auto* obj = scene.CreateObject("Rope", &solver->GetTransform());
        auto* rope = obj->AddComponent<lumo::Rope>();
        rope->SetBlueprint(bp.get());
        auto* anchorObj = scene.CreateObject("Anchor");
        anchorObj->GetTransform().SetPosition(a);
        auto* anchor = anchorObj->AddComponent<lumo::ColliderWrapper>();
        lumo::PinBatch batch;
        batch.AddPin(rope->SolverIndices()[0], anchor, {}, {1, 0, 0, 0}, 0.f, 0.f, INFINITY);
        batch.SetActiveCount(1);
        rope->GetPinConstraints().AddBatch(std::move(batch));
        rope->SetConstraintsDirty();
        if (state.range(0) == 1) {
            auto* boxObj = scene.CreateObject("Box");
            boxObj->GetTransform().SetPosition({4.f + 2.f * static_cast<float>(r), 15.f, z});
            auto* box = boxObj->AddComponent<lumo::ColliderWrapper>();
            box->shape = lumo::ShapeKind::BOX;
            box->size = {2.f, 2.f, 2.f};
        }
        blueprints.push_back(std::move(bp));
    }
    if (state.range(0) >= 2) AddCrowd(scene, 40, state.range(0) == 3);
    if (physics) physics->SyncTransforms();  // the bars' sizes reach the world's query tree
    for (int i = 0; i < 30; ++i) solver->Step(DT);
    allocations.Reset();
    allocations.Start();
    for (auto _ : state) solver->Step(DT);
    allocations.Stop();
    Report(state, allocations.Total());
}
BENCHMARK(BM_LumoSolverStep)->Arg(0)->Arg(1)->Arg(2)->Arg(3);

// ---- the race's case ----------------------------------------------------------------------

constexpr float RACE_RADIUS = 0.05f;   // particle radius: resting on the ground means y = RACE_RADIUS
constexpr float SOLID_HEIGHT = 0.4f;   // the low solids' top
constexpr float SOLID_HALF_X = 0.3f;
const float SOLID_X[] = {4.f, 8.f, 12.f};

// Where the two ends' bodies are driven at time t (x, z of rope `r`'s plane): A circles its
// start, B comes towards A and goes back, so the rope is slack and taut in turn.
engine::Vector3 BodyAVelocity(float t) { return {2.f * std::cos(1.5f * t), 0.f, 2.f * std::sin(1.5f * t)}; }
engine::Vector3 BodyBVelocity(float t) { return {3.f * std::cos(0.8f * t), 0.f, 0.f}; }

// state.range(0): 0 = the solids are collider wrappers; 1 = colliders of a physics world (as the
// race's walls and kerbs), which the solver finds by itself.
void BM_LumoSolverRaceStep(benchmark::State& state) {
    engine::Scene scene;
    std::unique_ptr<engine::PhysicsWorld> physics;
    if (state.range(0) == 1) physics = std::make_unique<engine::PhysicsWorld>(scene);
    auto* solver = scene.CreateObject("Solver")->AddComponent<lumo::Solver>();
    solver->substeps = SUBSTEPS;
    solver->iterations = 1;
    std::vector<std::unique_ptr<lumo::RopeBlueprint>> blueprints;
    std::vector<lumo::RigidBodyWrapper*> bodiesA, bodiesB;
    for (int r = 0; r < ROPES; ++r) {
        const float z = static_cast<float>(r) * 2.f;
        const engine::Vector3 a(0.f, RACE_RADIUS, z);
        const engine::Vector3 b(SPACING * (PARTICLES - 1), RACE_RADIUS, z);
        auto bp = std::make_unique<lumo::RopeBlueprint>();
        bp->thickness = 2.f * RACE_RADIUS;
        bp->resolution = 0.5f;
        bp->pooledParticles = 0;
        bp->path.AddControlPoint(a, {-1, 0, 0}, {1, 0, 0}, {0, 1, 0}, 0.1f, 0.1f, 1.f, lumo::DEFAULT_FILTER, {}, "0");
        bp->path.AddControlPoint(b, {-1, 0, 0}, {1, 0, 0}, {0, 1, 0}, 0.1f, 0.1f, 1.f, lumo::DEFAULT_FILTER, {}, "1");
        bp->GenerateImmediate();
        auto* rope = scene.CreateObject("Rope", &solver->GetTransform())->AddComponent<lumo::Rope>();
        rope->SetBlueprint(bp.get());
        lumo::PinBatch batch;
        for (int end = 0; end < 2; ++end) {
            auto* bodyObj = scene.CreateObject(end == 0 ? "BodyA" : "BodyB");
            bodyObj->GetTransform().SetPosition(end == 0 ? a : b);
            auto* body = bodyObj->AddComponent<lumo::RigidBodyWrapper>();
            body->mass = 2.f;
            auto* pinTarget = bodyObj->AddComponent<lumo::ColliderWrapper>();
            const auto& indices = rope->SolverIndices();
            batch.AddPin(end == 0 ? indices.front() : indices.back(), pinTarget, {}, {1, 0, 0, 0}, 0.f, 0.f, INFINITY);
            (end == 0 ? bodiesA : bodiesB).push_back(body);
        }
        batch.SetActiveCount(2);
        rope->GetPinConstraints().AddBatch(std::move(batch));
        rope->SetConstraintsDirty();
        blueprints.push_back(std::move(bp));
    }
    // Low solids across every rope's line, resting on the ground.
    const float span = 2.f * static_cast<float>(ROPES) + 4.f;
    for (float x : SOLID_X) {
        auto* solidObj = scene.CreateObject("Kerb");
        solidObj->GetTransform().SetPosition({x, 0.5f * SOLID_HEIGHT, span * 0.5f - 2.f});
        const engine::Vector3 size(2.f * SOLID_HALF_X, SOLID_HEIGHT, span);
        if (physics) {
            solidObj->AddComponent<engine::BoxCollider>()->size = size;
            continue;
        }
        auto* solid = solidObj->AddComponent<lumo::ColliderWrapper>();
        solid->shape = lumo::ShapeKind::BOX;
        solid->size = size;
    }
    if (physics) physics->SyncTransforms();
    float t = 0.f;
    auto step = [&] {
        for (auto* body : bodiesA) body->SetVelocity(BodyAVelocity(t));
        for (auto* body : bodiesB) body->SetVelocity(BodyBVelocity(t));
        solver->Step(DT);
        t += DT;
    };
    for (int i = 0; i < 30; ++i) step();
    allocations.Reset();
    allocations.Start();
    for (auto _ : state) step();
    allocations.Stop();
    Report(state, allocations.Total());
    // What the step was doing at the end: solids each rope met, its length over its rest length.
    const lumo::Rope& first = *scene.Find<lumo::Rope>();
    state.counters["solids_near"] = static_cast<double>(solver->CandidateCount(first));
    state.counters["stretch"] = first.CalculateLength() / first.RestLength();
}
BENCHMARK(BM_LumoSolverRaceStep)->Arg(0)->Arg(1);

// The same ropes in Box2D's rope, in the x-y plane (y up): both ends pinned and moved by one
// offset, the contact tests after each substep. state.range(0): b2BendingModel.
void BM_Box2dRopeRaceStep(benchmark::State& state) {
    std::vector<std::unique_ptr<b2Rope>> ropes;
    std::vector<float> masses(PARTICLES, 0.1f);
    masses.front() = 0.f;
    masses.back() = 0.f;
    for (int r = 0; r < ROPES; ++r) ropes.push_back(MakeBox2dRope(masses, RACE_RADIUS, state.range(0)));
    // Box2D's rope has no contacts and no way to move its vertices from outside: the same tests
    // against the ground and the solids run on the positions it hands out for drawing, and
    // their corrections are only summed (so that the work is done, not fed back).
    struct ContactTests : b2Draw {
        float corrections = 0.f;
        void Test(b2Vec2 v) {
            if (v.y < RACE_RADIUS) corrections += RACE_RADIUS - v.y;
            for (float x : SOLID_X) {
                const float dx = v.x - x;
                const float reach = SOLID_HALF_X + RACE_RADIUS;
                const float top = SOLID_HEIGHT + RACE_RADIUS;
                if (std::fabs(dx) >= reach || v.y >= top) continue;
                corrections += std::min(top - v.y, reach - std::fabs(dx));  // out by the shallower side
            }
        }
        void DrawSegment(const b2Vec2& p1, const b2Vec2&, const b2Color&) override { Test(p1); }  // the last end is pinned
        void DrawPolygon(const b2Vec2*, int32, const b2Color&) override {}
        void DrawSolidPolygon(const b2Vec2*, int32, const b2Color&) override {}
        void DrawCircle(const b2Vec2&, float, const b2Color&) override {}
        void DrawSolidCircle(const b2Vec2&, float, const b2Vec2&, const b2Color&) override {}
        void DrawTransform(const b2Transform&) override {}
        void DrawPoint(const b2Vec2&, float, const b2Color&) override {}  // each vertex came with its segment
    } contacts;
    b2Vec2 offset(0.f, 0.f);
    float t = 0.f;
    auto stepAll = [&]() {
        const float h = DT / SUBSTEPS;
        for (int s = 0; s < SUBSTEPS; ++s) {
            // One offset for both ends: the mean of the two bodies' motions.
            const engine::Vector3 v = 0.5f * (BodyAVelocity(t) + BodyBVelocity(t));
            offset += h * b2Vec2(v.x, 0.f);
            for (auto& rope : ropes) {
                rope->Step(h, 1, offset);
                rope->Draw(&contacts);
            }
            t += h;
        }
    };
    for (int i = 0; i < 30; ++i) stepAll();
    allocations.Reset();
    allocations.Start();
    for (auto _ : state) stepAll();
    allocations.Stop();
    benchmark::DoNotOptimize(contacts.corrections);
    Report(state, allocations.Total());
}
BENCHMARK(BM_Box2dRopeRaceStep)->Arg(b2_pbdAngleBendingModel)->Arg(b2_pbdDistanceBendingModel)->Arg(b2_xpbdAngleBendingModel);

// state.range(0): Box2D bending model (b2BendingModel).
void BM_Box2dRopeStep(benchmark::State& state) {
    std::vector<std::unique_ptr<b2Rope>> ropes;
    std::vector<float> masses(PARTICLES, 0.1f);
    masses[0] = 0.f;  // fixed first vertex, as our pinned end
    for (int r = 0; r < ROPES; ++r)
        ropes.push_back(MakeBox2dRope(masses, 20.f + static_cast<float>(r) * 2.f, state.range(0)));
    auto stepAll = [&]() {
        for (int s = 0; s < SUBSTEPS; ++s)
            for (int r = 0; r < ROPES; ++r)
                ropes[static_cast<size_t>(r)]->Step(DT / SUBSTEPS, 1, b2Vec2(0.f, 20.f + static_cast<float>(r) * 2.f));
    };
    for (int i = 0; i < 30; ++i) stepAll();
    allocations.Reset();
    allocations.Start();
    for (auto _ : state) stepAll();
    allocations.Stop();
    Report(state, allocations.Total());
}
BENCHMARK(BM_Box2dRopeStep)->Arg(b2_pbdAngleBendingModel)->Arg(b2_pbdDistanceBendingModel)->Arg(b2_xpbdAngleBendingModel);

}  // namespace

BENCHMARK_MAIN();
