// The real race frame: the game itself (the content pack, the main scene, the level recorder and
// the autopilot, seed 7) on the off-screen back end at 540x960, llvmpipe with two threads. The
// simulation runs untimed; what is timed is the render step (the 3D picture and the user
// interface over it) up to the finished picture (glFinish).
//
//   RaceFrame      frames from 8 s after Go on: cables laid, particles flying. Reports the
//                  median and the worst frame of the run, and how many frames found the view
//                  unchanged and put back the kept picture of its meshes.
//   WholeRace      one process's start-up and first race: the time to start the runtime and draw
//                  the first frame, the first race frame, then every frame to the race's end:
//                  median, 95th percentile, worst, and how many took longer than 33 ms.
//
// Run it with MESA_SHADER_CACHE_DISABLE=true for a cold shader cache.
#include <benchmark/benchmark.h>
#include <epoxy/gl.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "BenchGame.h"
#include "app/LevelRecorder.h"
#include "engine/core/Scene.h"
#include "engine/core/Time.h"
#include "engine/render/Renderer.h"

namespace {

constexpr double RACED_BEFORE = 8.0;  // game seconds after Go before RaceFrame times anything
constexpr double SLOW_FRAME_MS = 33.0;

struct Percentiles {
    double median = 0.0, p95 = 0.0, worst = 0.0;
    int slow = 0;  // frames over SLOW_FRAME_MS
};

Percentiles Summarise(std::vector<double> ms) {
    Percentiles p;
    if (ms.empty()) return p;
    std::sort(ms.begin(), ms.end());
    p.median = ms[ms.size() / 2];
    p.p95 = ms[std::min(ms.size() - 1, ms.size() * 95 / 100)];
    p.worst = ms.back();
    p.slow = static_cast<int>(ms.end() - std::upper_bound(ms.begin(), ms.end(), SLOW_FRAME_MS));
    return p;
}

void ReportRenderer(benchmark::State& state, const engine::Renderer& renderer) {
    const engine::RenderStats& s = renderer.Stats();
    state.counters["draw_calls"] = s.drawCalls;
    state.counters["meshes"] = s.meshes;
    state.counters["sprites"] = s.sprites;
    state.counters["triangles"] = s.triangles;
}

void BM_RaceFrame(benchmark::State& state) {
    bench::Game game;
    std::string why;
    if (!game.Start(why)) {
        state.SkipWithError(why.c_str());
        return;
    }
    double goAt = -1.0;
    for (int frame = 0; frame < 60 * 120; ++frame) {
        if (game.recorder->Racing() && goAt < 0.0) goAt = engine::Time::GameTime();
        if (goAt >= 0.0 && engine::Time::GameTime() - goAt >= RACED_BEFORE) break;
        game.Frame();
    }
    if (goAt < 0.0 || !game.recorder->Racing()) {
        state.SkipWithError("the race did not get going");
        return;
    }
    std::vector<double> times;
    times.reserve(4096);
    int reused = 0;
    for (auto _ : state) {
        const double ms = game.Frame();
        state.SetIterationTime(ms * 1e-3);
        times.push_back(ms);
        reused += game.runtime->GetRenderer().Stats().pictureReused;
    }
    const Percentiles p = Summarise(times);
    state.counters["median_ms"] = p.median;
    state.counters["worst_ms"] = p.worst;
    state.counters["reused_frames"] = reused;
    ReportRenderer(state, game.runtime->GetRenderer());
}

void BM_WholeRace(benchmark::State& state) {
    for (auto _ : state) {
        bench::Game game;
        std::string why;
        if (!game.Start(why)) {
            state.SkipWithError(why.c_str());
            return;
        }
        std::vector<double> times;
        times.reserve(60 * 120);
        std::optional<double> firstRaceFrame;
        bool raced = false;
        int programsBuilt = 0;  // after the first frame, which builds what it shows
        for (int frame = 0; frame < 60 * 320; ++frame) {
            const bool racing = game.recorder->Racing();
            if (raced && !racing) break;  // the race ended
            const double ms = game.Frame();
            programsBuilt += game.runtime->GetRenderer().Stats().programsBuilt;
            if (!racing) continue;
            raced = true;
            if (!firstRaceFrame) firstRaceFrame = ms;
            times.push_back(ms);
        }
        if (!raced) {
            state.SkipWithError("the race did not get going");
            return;
        }
        const Percentiles p = Summarise(times);
        state.SetIterationTime(p.median * 1e-3);
        state.counters["start_to_first_frame_ms"] = game.startMs;
        state.counters["first_frame_ms"] = game.firstFrameMs;
        state.counters["first_race_frame_ms"] = *firstRaceFrame;
        state.counters["median_ms"] = p.median;
        state.counters["p95_ms"] = p.p95;
        state.counters["worst_ms"] = p.worst;
        state.counters["over_33ms"] = p.slow;
        state.counters["programs_built_in_frames"] = programsBuilt;
        state.counters["race_frames"] = static_cast<double>(times.size());
        ReportRenderer(state, game.runtime->GetRenderer());
    }
}

}  // namespace

BENCHMARK(BM_RaceFrame)->UseManualTime()->Unit(benchmark::kMillisecond)->MinTime(3.0);
BENCHMARK(BM_WholeRace)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(1);

BENCHMARK_MAIN();
