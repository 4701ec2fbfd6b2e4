// The real main menu's frame: the game itself (the content pack, the main scene, seed 7) on the
// off-screen back end at 540x960, llvmpipe with two threads, left on its main menu (the screen
// pilot stands aside). The simulation runs untimed; what is timed is the render step (the 3D
// picture behind the menu and the user interface over it) up to the finished picture (glFinish).
//
//   MenuFrame      300 frames once the menu has shown for two seconds: mean, median and worst,
//                  with the renderer's draw calls.
#include <benchmark/benchmark.h>
#include <epoxy/gl.h>

#include <algorithm>
#include <cstdlib>
#include <vector>

#include "app/Runtime.h"
#include "app/ScreenPilot.h"
#include "bench/render/BenchGame.h"
#include "engine/core/Scene.h"
#include "engine/render/Renderer.h"
#include "support/HeadlessGame.h"

namespace {

constexpr int SHOWN_FRAMES = 120;  // the menu's show animations are over

using bench::NowMs;
using bench::SEED;

void BM_MenuFrame(benchmark::State& state) {
    bench::PrepareProcess();
    tr::HeadlessGame game(-1, SEED, TR_SOURCE_ASSETS, {.pictures = true});
    if (!game.Started()) {
        state.SkipWithError("the game did not start (see the log)");
        return;
    }
    engine::Scene& scene = game.Scene();
    engine::Renderer& renderer = game.Runtime().GetRenderer();
    if (auto* pilot = scene.Find<app::ScreenPilot>()) pilot->SetEnabled(false);
    scene.RemoveSystem(&renderer);  // drawn below, on its own clock
    auto frame = [&] {
        scene.Frame(app::HEADLESS_FRAME_SECONDS);
        const double begin = NowMs();
        renderer.OnRender();
        glFinish();
        return NowMs() - begin;
    };
    for (int i = 0; i < SHOWN_FRAMES; ++i) frame();
    std::vector<double> ms;
    for (auto _ : state) {
        const double t = frame();
        state.SetIterationTime(t / 1000.0);
        ms.push_back(t);
    }
    std::sort(ms.begin(), ms.end());
    if (!ms.empty()) {
        state.counters["median_ms"] = ms[ms.size() / 2];
        state.counters["worst_ms"] = ms.back();
    }
    state.counters["draw_calls"] = renderer.Stats().drawCalls;
}
BENCHMARK(BM_MenuFrame)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(300);

}  // namespace

BENCHMARK_MAIN();
