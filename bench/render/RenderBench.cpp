// A 540x960 frame on the off-screen back end (llvmpipe with two threads where there is no GPU):
// 100 objects, 4 cables re-extruded every frame, 200 particles, a sun with its shadow map.
// Reports the frame time with and without reading the picture back, the draw calls, and the
// heap allocations per frame (support/AllocationCounter; 0 is the goal once warm).
#include <benchmark/benchmark.h>
#include <epoxy/gl.h>

#include <ctime>
#include <memory>
#include <vector>

#include "engine/core/Scene.h"
#include "engine/core/Transform.h"
#include "engine/render/Camera.h"
#include "engine/render/GraphicsDevice.h"
#include "engine/render/Light.h"
#include "engine/render/Material.h"
#include "engine/render/Mesh.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/ParticleSystem.h"
#include "engine/render/Renderer.h"
#include "support/AllocationCounter.h"

using namespace engine;

namespace {

double ClockMs(clockid_t clock) {
    timespec t{};
    clock_gettime(clock, &t);
    return static_cast<double>(t.tv_sec) * 1e3 + static_cast<double>(t.tv_nsec) * 1e-6;
}
// CPU time of the whole process, rasteriser threads included: steadier than the wall clock on a
// shared machine, and the sum of what the frame makes every thread do.
double ProcessCpuMs() { return ClockMs(CLOCK_PROCESS_CPUTIME_ID); }

struct BenchScene {
    std::unique_ptr<GraphicsDevice> device;
    std::unique_ptr<Scene> scene;
    std::unique_ptr<Renderer> renderer;
    Mesh meshes[4];
    Material materials[6];
    std::vector<TubeRenderer*> tubes;
    std::vector<Vector3> path;
    float time = 0.f;
    bool cablesMove = true;  // false: the cables are laid once and stay (a settled race)

    bool Build(int samples, bool shadows, bool moving) {
        cablesMove = moving;
        setenv("LP_NUM_THREADS", "2", 0);
        setenv("LIBGL_ALWAYS_SOFTWARE", "1", 0);
        DeviceDesc desc;
        desc.kind = BackendKind::OFFSCREEN;
        desc.samples = samples;
        std::string error;
        device = GraphicsDevice::Create(desc, error);
        if (!device) return false;
        scene = std::make_unique<Scene>();
        renderer = std::make_unique<Renderer>(*scene, *device);
        renderer->SetShadowsEnabled(shadows);

        const PrimitiveShape shapes[4] = {PrimitiveShape::BOX, PrimitiveShape::CYLINDER, PrimitiveShape::SPHERE,
                                          PrimitiveShape::CAPSULE};
        for (int i = 0; i < 4; ++i) {
            MeshPrimitive p;
            p.shape = shapes[i];
            meshes[i].primitives = {p};
            meshes[i].Build(error);
        }
        const Color colours[6] = {{0.22f, 0.78f, 0.42f}, {1.f, 0.54f, 0.24f}, {0.24f, 0.55f, 1.f},
                                  {1.f, 0.37f, 0.61f}, {0.95f, 0.92f, 0.86f}, {1.f, 0.83f, 0.36f}};
        for (int i = 0; i < 6; ++i) materials[i].color = colours[i];

        SceneObject* cam = scene->CreateObject("Camera");
        cam->GetTransform().SetPosition({0.f, 9.f, -9.f});
        cam->GetTransform().LookAt({0.f, 0.f, 6.f});
        cam->AddComponent<Camera>();
        SceneObject* sun = scene->CreateObject("Sun");
        sun->GetTransform().SetEulerAngles({55.f, -35.f, 0.f});
        sun->AddComponent<Light>();

        // 100 objects: the ground and 99 props on a grid.
        auto place = [&](Mesh& mesh, Material& m, Vector3 at, Vector3 scale, bool casts = true) {
            SceneObject* o = scene->CreateObject("Prop");
            o->GetTransform().SetPosition(at);
            o->GetTransform().SetLocalScale(scale);
            auto* r = o->AddComponent<MeshRenderer>();
            r->mesh = &mesh;
            r->SetSharedMaterial(&m);
            r->castShadows = casts;
        };
        place(meshes[0], materials[4], {0.f, -0.5f, 8.f}, {20.f, 1.f, 30.f}, false);  // floors cast nothing
        for (int i = 0; i < 99; ++i) {
            float x = static_cast<float>(i % 9) * 2.f - 8.f, z = static_cast<float>(i / 9) * 2.f;
            place(meshes[i % 4], materials[i % 6], {x, 0.5f, z}, Vector3(0.7f));
        }
        for (int i = 0; i < 4; ++i) {
            auto* t = scene->CreateObject("Cable")->AddComponent<TubeRenderer>();
            t->SetSharedMaterial(&materials[i]);
            tubes.push_back(t);
        }
        path.resize(48);
        // 200 particles: four systems of 50, kept full.
        for (int i = 0; i < 4; ++i) {
            SceneObject* o = scene->CreateObject("Fx");
            o->GetTransform().SetPosition({static_cast<float>(i) * 3.f - 4.5f, 0.5f, 4.f});
            auto* ps = o->AddComponent<ParticleSystem>();
            ps->main.maxParticles = 50;
            ps->main.startLifetime = {2.f, 2.f};
            ps->emission.rateOverTime = 100.f;
        }
        for (int i = 0; i < 120; ++i) Step();  // warm up: buffers reach their steady sizes
        return true;
    }

    void Step() {
        time += 1.f / 60.f;
        const bool lay = cablesMove || tubes[0]->TubeMesh().Indices().empty();
        for (size_t k = 0; lay && k < tubes.size(); ++k) {
            for (size_t i = 0; i < path.size(); ++i) {
                float t = static_cast<float>(i) / static_cast<float>(path.size() - 1);
                path[i] = {static_cast<float>(k) * 3.f - 4.5f + std::sin(t * 6.f + time) * 0.8f, 0.15f + 0.4f * t,
                           t * 14.f};
            }
            tubes[k]->SetPath(path, 0.09f, 12);
        }
        scene->Frame(1.f / 60.f);
    }

    ~BenchScene() {
        renderer.reset();
        scene.reset();
        device.reset();
    }
};

void RunFrames(benchmark::State& state, bool readBack) {
    BenchScene b;
    if (!b.Build(static_cast<int>(state.range(0)), state.range(1) != 0, state.range(2) != 0)) {
        state.SkipWithError("EGL off-screen rendering unavailable");
        return;
    }
    std::vector<std::uint8_t> pixels;
    int w = 0, h = 0;
    b.renderer->ReadPixels(pixels, w, h);  // size the buffer once
    tr::AllocationCounter allocations;
    const double cpuBefore = ProcessCpuMs();
    for (auto _ : state) {
        b.Step();
        if (readBack) b.renderer->ReadPixels(pixels, w, h);
        else glFinish();
    }
    const long allocated = static_cast<long>(allocations.Count());
    const double cpu = ProcessCpuMs() - cpuBefore;
    state.counters["draw_calls"] = b.renderer->Stats().drawCalls;
    state.counters["culled"] = b.renderer->Stats().culled;
    state.counters["triangles"] = b.renderer->Stats().triangles;
    state.counters["own_shadow_only"] = b.renderer->Stats().ownShadowOnly;
    state.counters["coarser"] = b.renderer->Stats().coarser;
    state.counters["flushes"] = b.renderer->Stats().flushes;
    state.counters["allocs_per_frame"] = static_cast<double>(allocated) / static_cast<double>(state.iterations());
    state.counters["all_threads_cpu_ms"] = cpu / static_cast<double>(state.iterations());
}

void BM_Frame(benchmark::State& state) { RunFrames(state, false); }
void BM_FrameWithReadBack(benchmark::State& state) { RunFrames(state, true); }

double NowMs() { return ClockMs(CLOCK_MONOTONIC); }

// The frame with shadows, the meshes handed over in parts (B) against in one piece (A), the two
// switched every 15 to 45 frames inside one process: a slow spell of the shared machine then
// hits both alike, and B_over_A resolves about 1 % where separate runs scatter by 10 %.
void BM_FrameSubmitInParts(benchmark::State& state) {
    BenchScene b;
    if (!b.Build(0, true, true)) {
        state.SkipWithError("EGL off-screen rendering unavailable");
        return;
    }
    const int setting[2] = {0, Renderer::SUBMIT_TRIANGLES};
    double total[2] = {0.0, 0.0};
    long frames[2] = {0, 0};
    int which = 0, left = 30;
    unsigned seed = 12345;
    for (auto _ : state) {
        if (--left <= 0) {
            which ^= 1;
            seed = seed * 1103515245u + 12345u;
            left = 15 + static_cast<int>((seed >> 16) % 31);
        }
        b.renderer->SetSubmitTriangles(setting[which]);
        const double start = NowMs();
        b.Step();
        glFinish();
        total[which] += NowMs() - start;
        ++frames[which];
    }
    if (frames[0] == 0 || frames[1] == 0) return;
    const double a = total[0] / static_cast<double>(frames[0]), parts = total[1] / static_cast<double>(frames[1]);
    state.counters["A_whole_ms"] = a;
    state.counters["B_parts_ms"] = parts;
    state.counters["B_over_A"] = parts / a;
}

}  // namespace

// Arguments: multisampling samples, shadows on, cables re-laid every frame.
BENCHMARK(BM_Frame)
    ->Args({0, 1, 1})
    ->Args({0, 1, 0})
    ->Args({4, 1, 1})
    ->Args({0, 0, 1})
    ->Unit(benchmark::kMillisecond)
    ->MinTime(2.0);
BENCHMARK(BM_FrameWithReadBack)->Args({0, 1, 1})->Args({4, 1, 1})->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(BM_FrameSubmitInParts)->Unit(benchmark::kMillisecond)->MinTime(6.0);

BENCHMARK_MAIN();
