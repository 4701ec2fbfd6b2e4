// Cost of the data layer's two steps for one 50-object template (a section-sized tree: a root,
// 7 groups of 7 objects, each with a few components and "#id" references): reading it from JSON
// text, and instantiating the loaded template into a running scene.
#include <benchmark/benchmark.h>

#include <spdlog/fmt/fmt.h>

#include <string>

#include "engine/assets/AssetDatabase.h"
#include "engine/assets/Registration.h"
#include "engine/core/Instantiate.h"
#include "engine/core/Log.h"
#include "engine/core/Scene.h"
#include "engine/core/TypeRegistry.h"

namespace {

using namespace engine;

// Measures how long a 50-object template takes to load from JSON and to copy into a scene. The two
// components are the payload: their Visit methods name the fields that the text from
// MakeTemplateText fills in, so the keys on both sides must agree. Register has to run before a
// template is parsed, because the text refers to the components by their registered names. The
// JSON-only benchmark parses the same text, which makes its time comparable with the full load.
class BenchMarker : public Component {
public:
    int value = 0;
    float weight = 1.f;
    Vector3 offset{0.f};
    template <class V> void Visit(V& v) {
        v("value", value);
        v("weight", weight);
        v("offset", offset);
    }
};

// Both references are "#id" strings in the text. The marker names a component through the object
// that carries it: "#g3" stands for the BenchMarker on Group3.
class BenchLink : public Component {
public:
    Ref<SceneObject> target;
    Ref<BenchMarker> marker;
    std::vector<float> samples;
    template <class V> void Visit(V& v) {
        v("target", target);
        v("marker", marker);
        v("samples", samples);
    }
};

constexpr int GROUPS = 7;
constexpr int PER_GROUP = 6;  // + the group object itself: 7 * 7 + root = 50 objects

std::string MakeTemplateText() {
    std::string s = R"({"$type": "Template", "root": {"name": "Section", "id": "root", "children": [)";
    for (int g = 0; g < GROUPS; ++g) {
        s += fmt::format(R"({}{{"name": "Group{}", "id": "g{}", "position": [0, 0, {}],)"
                         R"( "components": [{{"$type": "BenchMarker", "value": {}}}], "children": [)",
                         g ? "," : "", g, g, g * 10, g);
        // The modulo wraps the last group around: o6_2 targets o0_2, since (6 + 1) % 7 is 0. Every
        // target therefore exists, and only group 6 points back to objects earlier in the text.
        for (int i = 0; i < PER_GROUP; ++i) {
            // Each link refers forward to the matching object of the next group.
            s += fmt::format(R"({}{{"name": "o{}_{}", "id": "o{}_{}", "position": [1, 0, 2], "rotation": [0, 45, 0],)"
                             R"( "components": [{{"$type": "BenchMarker", "value": 3, "weight": 0.5, "offset": [0, 1, 0]}},)"
                             R"( {{"$type": "BenchLink", "target": "#o{}_{}", "marker": "#g{}", "samples": [0, 0.25, 0.5, 1]}}]}})",
                             i ? "," : "", g, i, g, i, (g + 1) % GROUPS, i, g);
        }
        s += "]}";
    }
    // Closes the root's children array, the root object and the document, in that order.
    s += "]}}";
    return s;
}

// The benchmark library may enter one function several times while it settles the iteration count,
// so repeating these registrations must stay harmless.
void Register() {
    RegisterCoreTypes();
    RegisterAssetTypes();
    TypeRegistry::Instance().Register<BenchMarker>("BenchMarker");
    TypeRegistry::Instance().Register<BenchLink>("BenchLink");
    Log::SetLevel("off");
}

void LoadTemplateFromText(benchmark::State& state) {
    Register();
    AssetDatabase db("/nonexistent-bench-assets");
    const std::string text = MakeTemplateText();
    std::vector<AssetProblem> problems;
    for (auto _ : state) {
        problems.clear();
        auto root = db.ParseTemplate(text, "bench.json", problems);
        if (!root) {
            state.SkipWithError("the benchmark template did not load");
            break;
        }
        // root leaves scope with the clock still running, so its cleanup is part of the measured
        // time.
        benchmark::DoNotOptimize(root.get());
    }
    // 1 + 7 * (1 + 6) = 50, the root plus seven groups of seven.
    state.counters["objects"] = 1 + GROUPS * (1 + PER_GROUP);
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * text.size()));
}
BENCHMARK(LoadTemplateFromText)->Unit(benchmark::kMicrosecond);

// The JSON parse alone, to tell how much of LoadTemplateFromText is the parser's.
void ParseJsonOnly(benchmark::State& state) {
    const std::string text = MakeTemplateText();
    for (auto _ : state) {
        Json doc = Json::parse(text);
        benchmark::DoNotOptimize(doc);
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * text.size()));
}
BENCHMARK(ParseJsonOnly)->Unit(benchmark::kMicrosecond);

void InstantiateLoadedTemplate(benchmark::State& state) {
    Register();
    AssetDatabase db("/nonexistent-bench-assets");
    std::vector<AssetProblem> problems;
    auto root = db.ParseTemplate(MakeTemplateText(), "bench.json", problems);
    if (!root) {
        state.SkipWithError("the benchmark template did not load");
        return;
    }
    Scene scene;
    for (auto _ : state) {
        SceneObject* copy = Instantiate(*root);
        benchmark::DoNotOptimize(copy);
        state.PauseTiming();
        // The copy is destroyed and flushed while the clock is paused, so the time covers
        // Instantiate alone and copies do not pile up in the scene.
        SceneObject::Destroy(copy);
        scene.FlushDestroyed();
        state.ResumeTiming();
    }
    state.counters["objects"] = 1 + GROUPS * (1 + PER_GROUP);
}
BENCHMARK(InstantiateLoadedTemplate)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
