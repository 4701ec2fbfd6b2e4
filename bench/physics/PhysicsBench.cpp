// Physics step cost on a race-like scene: 4 dynamic racers (capsules) running down a course of
// 200 static trigger volumes between two walls, over a floor. Reports the time per step and the
// heap allocations per step once warmed up (counted through a global operator new hook; the
// goal is 0).
#include <benchmark/benchmark.h>

#include <memory>

#include "engine/core/Log.h"
#include "engine/core/Scene.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Transform.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/CapsuleCollider.h"
#include "engine/physics/Physics.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/RigidBody.h"
#include "engine/physics/SphereCollider.h"
#include "support/AllocationCounter.h"


namespace {

using engine::Vector3;

// Counts what a racer hears, so that trigger delivery does real work.
class Counter : public engine::Component {
public:
    long long heard = 0;

protected:
    void OnTriggerEntered(engine::Collider&) override { ++heard; }
    void OnTriggerStaying(engine::Collider&) override { ++heard; }
    void OnTriggerExited(engine::Collider&) override { ++heard; }
};

struct Course {
    static constexpr float LENGTH = 150.f;
    engine::Scene scene;
    std::unique_ptr<engine::PhysicsWorld> world;
    std::vector<engine::RigidBody*> racers;

    Course() {
        world = std::make_unique<engine::PhysicsWorld>(scene);
        engine::SceneObject* floor = scene.CreateObject("floor");
        floor->GetTransform().SetPosition({0.f, -0.5f, LENGTH / 2.f});
        floor->AddComponent<engine::BoxCollider>()->size = {30.f, 1.f, LENGTH + 10.f};
        for (float x : {-15.f, 15.f}) {
            engine::SceneObject* wall = scene.CreateObject("wall");
            wall->GetTransform().SetPosition({x, 1.f, LENGTH / 2.f});
            wall->AddComponent<engine::BoxCollider>()->size = {1.f, 2.f, LENGTH + 10.f};
        }
        // 200 triggers: sockets, pickups and doors' volumes on a 5 x 40 grid.
        for (int i = 0; i < 200; ++i) {
            engine::SceneObject* t = scene.CreateObject("trigger");
            t->GetTransform().SetPosition({-10.f + 5.f * static_cast<float>(i % 5), 0.5f, 3.75f * static_cast<float>(i / 5)});
            if (i % 2) {
                auto* b = t->AddComponent<engine::BoxCollider>();
                b->size = {1.5f, 1.f, 1.5f};
                b->isTrigger = true;
            } else {
                auto* s = t->AddComponent<engine::SphereCollider>();
                s->radius = 0.8f;
                s->isTrigger = true;
            }
        }
        for (int i = 0; i < 4; ++i) {
            engine::SceneObject* r = scene.CreateObject("racer");
            r->GetTransform().SetPosition({-7.5f + 5.f * static_cast<float>(i), 0.f, 0.f});
            auto* rb = r->AddComponent<engine::RigidBody>();
            rb->fixedRotation = true;
            auto* cap = r->AddComponent<engine::CapsuleCollider>();
            cap->radius = 0.4f;
            cap->height = 1.6f;
            cap->center = {0.f, 0.8f, 0.f};
            r->AddComponent<Counter>();
            racers.push_back(rb);
        }
        world->SyncTransforms();
    }
    ~Course() { world.reset(); }

    // What the walkers do each physics step: overwrite the velocity, turn the racer, clamp.
    void Steer(long long step) {
        for (size_t i = 0; i < racers.size(); ++i) {
            engine::RigidBody* rb = racers[i];
            engine::Transform& t = rb->GetTransform();
            Vector3 p = t.Position();
            if (p.z > LENGTH) t.SetPosition({p.x, 0.f, 0.f});  // back to the start
            float sway = std::sin(0.05f * static_cast<float>(step) + static_cast<float>(i));
            Vector3 v(8.f * sway, 0.f, 7.f);  // weaves across the trigger columns
            rb->SetVelocity(v);
            t.SetRotation(engine::math::LookRotation(v));
        }
    }
};

void BM_PhysicsStep_4Racers_200Triggers(benchmark::State& state) {
    engine::Log::SetLevel("off");
    Course course;
    long long step = 0;
    for (int i = 0; i < 200; ++i) {  // warm up: pairs seen, Box2D's pools grown
        course.Steer(step++);
        course.world->OnPhysicsStep(0.02f);
    }
    long long allocations = 0, steps = 0;
    for (auto _ : state) {
        course.Steer(step++);
        long long before = tr::AllocationCount();
        course.world->OnPhysicsStep(0.02f);
        allocations += tr::AllocationCount() - before;
        ++steps;
    }
    state.counters["allocs_per_step"] = static_cast<double>(allocations) / static_cast<double>(std::max(1LL, steps));
    state.counters["trigger_pairs"] = static_cast<double>(course.world->TriggerPairCount());
    state.counters["fixtures"] = course.world->FixtureCount();
    long long heard = 0;
    for (engine::RigidBody* rb : course.racers) heard += rb->GetSceneObject().Find<Counter>()->heard;
    state.counters["reports_per_step"] = static_cast<double>(heard) / static_cast<double>(std::max(1LL, step));
}
BENCHMARK(BM_PhysicsStep_4Racers_200Triggers)->Unit(benchmark::kMicrosecond);

// The rope's collision snapshot: one sphere overlap per node with an 8-entry buffer.
void BM_QuerySphere_256Nodes(benchmark::State& state) {
    engine::Log::SetLevel("off");
    Course course;
    engine::Collider* buffer[8];
    long long found = 0;
    long long before = tr::AllocationCount();
    for (auto _ : state) {
        for (int n = 0; n < 256; ++n) {
            Vector3 p(-10.f + 0.08f * static_cast<float>(n), 0.05f, 20.f + 0.1f * static_cast<float>(n));
            found += course.world->QuerySphere(p, 0.1f, buffer);
        }
    }
    benchmark::DoNotOptimize(found);
    state.counters["allocs_per_iteration"] =
        static_cast<double>(tr::AllocationCount() - before) / static_cast<double>(state.iterations());
}
BENCHMARK(BM_QuerySphere_256Nodes)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
