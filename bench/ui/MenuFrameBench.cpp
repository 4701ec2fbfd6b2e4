// The real main menu's frame: the game itself (the content pack, the main scene, seed 7) on the
// off-screen back end at 540x960, llvmpipe with two threads, left on its main menu (the screen
// pilot stands aside). The simulation runs untimed; what is timed is the render step (the 3D
// picture behind the menu and the user interface over it) up to the finished picture (glFinish).
//
//   MenuFrame        300 frames once the menu has shown for two seconds: mean, median and worst,
//                    with the renderer's draw calls.
//   MenuFramePasses  the same frames with the two passes finished one at a time: the median of
//                    the 3D picture and of the interface over it, what each drew (meshes, culled,
//                    triangles, shadow-map redraws, frames that put back the kept picture of an
//                    unchanged view; the interface's quads, its draws and the thousands of pixels
//                    it blends and writes), so a change shows where it landed.
//                    Finishing between the passes keeps them from overlapping, so their sum is a
//                    little more than MenuFrame's median.
//
// TR_MENU_PICTURE=path.png writes the menu's picture once it has shown (to look at before and
// after a change).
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
#include "engine/ui/UiRenderer.h"
#include "support/HeadlessGame.h"

namespace {

constexpr int SHOWN_FRAMES = 120;  // the menu's show animations are over

using bench::NowMs;
using bench::SEED;

double Median(std::vector<double> ms) {
    if (ms.empty()) return 0.0;
    std::sort(ms.begin(), ms.end());
    return ms[ms.size() / 2];
}

/// Pixels the quads of the interface cover, clipped to the screen: those of blended batches and
/// those written without blending (thousands).
void UiFill(const engine::ui::UiMeshBuilder& mesh, engine::Vector2 screen, double& blendedK, double& opaqueK) {
    blendedK = opaqueK = 0.0;
    const auto& v = mesh.Vertices();
    for (const engine::ui::UiBatch& b : mesh.Batches())
        for (std::uint32_t q = b.firstQuad; q < b.firstQuad + b.quadCount; ++q) {
            engine::Vector2 lo = v[q * 4].position, hi = lo;
            for (int i = 1; i < 4; ++i) {
                lo = glm::min(lo, v[q * 4 + i].position);
                hi = glm::max(hi, v[q * 4 + i].position);
            }
            lo = glm::max(lo, engine::Vector2(0.f));
            hi = glm::min(hi, screen);
            const double area = std::max(0.f, hi.x - lo.x) * std::max(0.f, hi.y - lo.y) / 1000.0;
            (b.opaque ? opaqueK : blendedK) += area;
        }
}

/// The game on its main menu, the renderer taken out of the scene's frame.
struct Menu {
    tr::HeadlessGame game{-1, SEED, TR_SOURCE_ASSETS, {.pictures = true}};
    engine::Renderer* renderer = nullptr;
    engine::ui::UiRenderer* ui = nullptr;

    bool Start(benchmark::State& state) {
        if (!game.Started()) {
            state.SkipWithError("the game did not start (see the log)");
            return false;
        }
        engine::Scene& scene = game.Scene();
        renderer = &game.Runtime().GetRenderer();
        ui = &game.Runtime().GetUiRenderer();
        if (auto* pilot = scene.Find<app::ScreenPilot>()) pilot->SetEnabled(false);
        scene.RemoveSystem(renderer);  // drawn below, on its own clock
        for (int i = 0; i < SHOWN_FRAMES; ++i) Frame();
        if (const char* picture = std::getenv("TR_MENU_PICTURE")) {
            renderer->RequestScreenshot(picture);
            Frame();
        }
        return true;
    }

    /// One frame: the simulation, then the whole render step timed to the finished picture (ms).
    double Frame() {
        game.Scene().Frame(app::HEADLESS_FRAME_SECONDS);
        const double begin = NowMs();
        renderer->OnRender();
        glFinish();
        return NowMs() - begin;
    }
};

void BM_MenuFrame(benchmark::State& state) {
    bench::PrepareProcess();
    Menu menu;
    if (!menu.Start(state)) return;
    std::vector<double> ms;
    for (auto _ : state) {
        const double t = menu.Frame();
        state.SetIterationTime(t / 1000.0);
        ms.push_back(t);
    }
    state.counters["median_ms"] = Median(ms);
    state.counters["worst_ms"] = ms.empty() ? 0.0 : *std::max_element(ms.begin(), ms.end());
    state.counters["draw_calls"] = menu.renderer->Stats().drawCalls;
}
BENCHMARK(BM_MenuFrame)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(300);

void BM_MenuFramePasses(benchmark::State& state) {
    bench::PrepareProcess();
    Menu menu;
    if (!menu.Start(state)) return;
    engine::GraphicsDevice& device = menu.renderer->Device();
    std::vector<double> sceneMs, uiMs;
    int shadowRedraws = 0, reused = 0;
    for (auto _ : state) {
        menu.game.Scene().Frame(app::HEADLESS_FRAME_SECONDS);
        const double begin = NowMs();
        menu.renderer->Render();
        glFinish();
        const double between = NowMs();
        menu.ui->Draw(device);
        glFinish();
        const double end = NowMs();
        device.Present();
        state.SetIterationTime((end - begin) / 1000.0);
        sceneMs.push_back(between - begin);
        uiMs.push_back(end - between);
        shadowRedraws += menu.renderer->Stats().shadowMapDrawn;
        reused += menu.renderer->Stats().pictureReused;
    }
    const engine::RenderStats& s = menu.renderer->Stats();
    state.counters["scene_ms"] = Median(sceneMs);
    state.counters["ui_ms"] = Median(uiMs);
    state.counters["meshes"] = s.meshes;
    state.counters["culled"] = s.culled;
    state.counters["triangles"] = s.triangles;
    state.counters["scene_draws"] = s.drawCalls;
    state.counters["shadow_redraws"] = shadowRedraws;
    state.counters["reused"] = reused;
    state.counters["ui_draws"] = menu.ui->DrawCalls();
    state.counters["ui_quads"] = static_cast<double>(menu.ui->Mesh().QuadCount());
    double blendedK = 0.0, opaqueK = 0.0;
    UiFill(menu.ui->Mesh(), {static_cast<float>(device.Width()), static_cast<float>(device.Height())}, blendedK, opaqueK);
    state.counters["ui_blend_kpx"] = blendedK;
    state.counters["ui_write_kpx"] = opaqueK;
}
BENCHMARK(BM_MenuFramePasses)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(300);

}  // namespace

BENCHMARK_MAIN();
