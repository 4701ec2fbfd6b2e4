// The cost of the frame loop and of copying templates.
//
// BM_FrameLoop runs steady frames of 1/60 s over N objects x M components that override both
// OnFrame and OnPhysicsStep (optionally with one timed routine per object), after a warm-up that
// sizes every buffer. It reports the time per frame, the time per component call and the heap
// allocations per frame, counted through the replaced global operator new (support/AllocationCounter.h); the target is 0.
// BM_Instantiate50 copies a template of 50 objects with 2 components each into a running scene.
#include <benchmark/benchmark.h>


#include "engine/core/Instantiate.h"
#include "engine/core/Log.h"
#include "engine/core/Routine.h"
#include "engine/core/Scene.h"
#include "engine/core/Transform.h"
#include "engine/core/TypeRegistry.h"
#include "support/AllocationCounter.h"


namespace {

constexpr float FRAME = 1.f / 60.f;

// ---- Components under test ---------------------------------------------------------------------

long long componentCalls = 0;

class Worker : public engine::Component {
public:
    float value = 1.f;
    int weight = 3;

    template <class V> void Visit(V& v) {
        v("value", value);
        v("weight", weight);
    }

protected:
    void OnPhysicsStep() override {
        value += 0.5f * static_cast<float>(weight);
        ++componentCalls;
    }
    void OnFrame() override {
        value *= 0.999f;
        ++componentCalls;
    }
};

/// A component with references, the usual shape of a template's parts.
class Linked : public engine::Component {
public:
    engine::Ref<Linked> up;
    engine::Ref<engine::Transform> anchor;
    engine::Vector3 offset{0.f, 0.5f, 0.f};

    template <class V> void Visit(V& v) {
        v("up", up);
        v("anchor", anchor);
        v("offset", offset);
    }
};

engine::Routine Ticker(Worker& w) {
    for (;;) {
        co_await engine::NextFrame();
        w.value += 1.f;
        co_await engine::WaitSeconds(0.05);
    }
}

void RegisterBenchTypes() {
    engine::RegisterCoreTypes();
    engine::TypeRegistry::Instance().Register<Worker>("BenchWorker");
    engine::TypeRegistry::Instance().Register<Linked>("BenchLinked");
}

// ---- Frame loop --------------------------------------------------------------------------------

// args: objects, components per object, routines (0/1)
void BM_FrameLoop(benchmark::State& state) {
    engine::Log::SetLevel("off");
    const int objects = static_cast<int>(state.range(0));
    const int perObject = static_cast<int>(state.range(1));
    const bool routines = state.range(2) != 0;

    engine::Scene scene;
    // Ten groups, so the walk goes through a hierarchy rather than a flat list.
    std::vector<engine::SceneObject*> groups;
    for (int g = 0; g < 10; ++g) groups.push_back(scene.CreateObject("group"));
    for (int i = 0; i < objects; ++i) {
        engine::SceneObject* o = scene.CreateObject("object", &groups[i % 10]->GetTransform());
        for (int c = 0; c < perObject; ++c) {
            Worker* w = o->AddComponent<Worker>();
            if (routines && c == 0) w->StartRoutine(Ticker(*w));
        }
    }
    for (int i = 0; i < 120; ++i) scene.Frame(FRAME);  // first frames done, buffers sized

    const long long calls0 = componentCalls;
    const long long allocs0 = tr::AllocationCount();
    for (auto _ : state) scene.Frame(FRAME);
    const double frames = static_cast<double>(state.iterations());
    const double calls = static_cast<double>(componentCalls - calls0);

    state.counters["allocs_per_frame"] = static_cast<double>(tr::AllocationCount() - allocs0) / frames;
    state.counters["calls_per_frame"] = calls / frames;
    state.counters["time_per_call"] = benchmark::Counter(calls, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    state.counters["components"] = static_cast<double>(objects * perObject);
}
BENCHMARK(BM_FrameLoop)
    ->ArgNames({"objects", "perObject", "routines"})
    ->Args({1000, 4, 0})
    ->Args({100, 10, 0})
    ->Args({1000, 4, 1})
    ->Unit(benchmark::kMicrosecond);

// ---- Instantiating a template ------------------------------------------------------------------

/// root -> 7 children -> 6 grandchildren each: 50 objects, each with a Worker and a Linked whose
/// references point inside the template (parent's part, root's transform).
std::unique_ptr<engine::SceneObject> BuildTemplate() {
    auto root = std::make_unique<engine::SceneObject>("racer");
    auto decorate = [&](engine::SceneObject& o, Linked* parent) {
        o.AddComponent<Worker>();
        Linked* l = o.AddComponent<Linked>();
        l->up = parent;
        l->anchor = &root->GetTransform();
        return l;
    };
    Linked* top = decorate(*root, nullptr);
    for (int i = 0; i < 7; ++i) {
        engine::SceneObject* child = root->AdoptChild(std::make_unique<engine::SceneObject>("part"));
        child->GetTransform().SetLocalPosition({static_cast<float>(i), 0.f, 0.f});
        Linked* mid = decorate(*child, top);
        for (int j = 0; j < 6; ++j) {
            engine::SceneObject* leaf = child->AdoptChild(std::make_unique<engine::SceneObject>("piece"));
            decorate(*leaf, mid);
        }
    }
    return root;
}

void BM_Instantiate50(benchmark::State& state) {
    engine::Log::SetLevel("off");
    RegisterBenchTypes();
    engine::Scene scene;
    std::unique_ptr<engine::SceneObject> tmpl = BuildTemplate();
    long long allocs = 0;
    for (auto _ : state) {
        const long long a0 = tr::AllocationCount();
        engine::SceneObject* copy = engine::Instantiate(*tmpl);
        allocs += tr::AllocationCount() - a0;
        benchmark::DoNotOptimize(copy);
        state.PauseTiming();
        engine::SceneObject::Destroy(copy);
        scene.FlushDestroyed();
        state.ResumeTiming();
    }
    const double n = static_cast<double>(state.iterations());
    state.counters["allocs_per_copy"] = static_cast<double>(allocs) / n;
    state.counters["objects_per_second"] = benchmark::Counter(50.0 * n, benchmark::Counter::kIsRate);
}
BENCHMARK(BM_Instantiate50)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
