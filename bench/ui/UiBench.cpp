// The UI frame's costs, side by side: mesh building (layout + quads + glyphs), a full raycast of
// one touch (what the game's blocked-input check does every frame), and the GL draw.
//
// The screen: `rows` rows of a rounded button with a label and a horizontal gauge, in a canvas
// group, under a full-screen background: 3 graphics and ~12 glyphs per row.
#include <benchmark/benchmark.h>
#include <epoxy/gl.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Log.h"
#include "engine/core/Scene.h"
#include "engine/core/SceneObject.h"
#include "engine/render/GraphicsDevice.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/Image.h"
#include "engine/ui/Selectable.h"
#include "engine/ui/TextLabel.h"
#include "engine/ui/UiRenderer.h"

using namespace engine;
using namespace engine::ui;

namespace {

// Owns the benchmark's scene and, for as long as it lives, the process-wide canvas size. In each
// benchmark below it is declared before the UiRenderer that refers to its scene, so the renderer
// is destroyed first. Two of these alive at once would share that size, and the first to go would
// clear it for the other.
struct Screen {
    std::unique_ptr<Scene> scene = std::make_unique<Scene>();
    EventSystem* events = nullptr;

    SceneObject* Rect(const char* name, SceneObject* parent, Vector2 pos, Vector2 size) {
        SceneObject* o = scene->CreateObject(name, parent ? &parent->GetTransform() : nullptr);
        auto* rt = o->AddComponent<RectTransform>();
        rt->anchoredPosition = pos;
        rt->sizeDelta = size;
        return o;
    }

    explicit Screen(int rows) {
        Canvas::SetScreenSize({1080.f, 1920.f});
        SceneObject* canvas = scene->CreateObject("Canvas");
        canvas->AddComponent<RectTransform>();
        canvas->AddComponent<Canvas>();
        canvas->AddComponent<GraphicRaycaster>();
        events = scene->CreateObject("Events")->AddComponent<EventSystem>();
        SceneObject* back = Rect("Back", canvas, {0, 0}, {1080, 1920});
        back->AddComponent<Image>()->color = Color(0.1f, 0.1f, 0.2f);
        SceneObject* panel = Rect("Panel", canvas, {0, 0}, {1000, 1800});
        panel->AddComponent<CanvasGroup>()->alpha = 0.95f;
        // `rows` must be above 0. The rows share 1700 units and lie evenly about the panel's
        // centre: with 20 rows the step is 85, the first row sits at y = 850 - 42.5 = 807.5 and
        // the last at -807.5. A button is then 68 high, which leaves a gap of 17 to the next.
        const float step = 1700.f / static_cast<float>(rows);
        for (int i = 0; i < rows; ++i) {
            const float y = 850.f - step * (static_cast<float>(i) + 0.5f);
            SceneObject* b = Rect("Button", panel, {-200, y}, {500, step * 0.8f});
            Image* img = b->AddComponent<Image>();
            img->shape = ImageShape::ROUNDED_RECT;
            b->AddComponent<Button>();
            SceneObject* t = Rect("Text", b, {0, 0}, {480, step * 0.7f});
            TextLabel* label = t->AddComponent<TextLabel>();
            label->text = "Button ";
            // The index makes every label's text different, so no two rows ask for the same
            // string.
            label->text += std::to_string(i);
            label->text += " ok";
            SceneObject* g = Rect("Gauge", panel, {300, y}, {300, step * 0.3f});
            Image* gauge = g->AddComponent<Image>();
            gauge->fillMethod = FillMethod::HORIZONTAL;
            gauge->fillAmount = 0.6f;
        }
    }
    ~Screen() { Canvas::ClearScreenSize(); }
};

void BM_BuildMesh(benchmark::State& state) {
    Screen screen(static_cast<int>(state.range(0)));
    UiRenderer ui(*screen.scene);
    // Built once before timing starts, so that first-time work is not counted in the iterations.
    ui.BuildMesh({1080.f, 1920.f});
    for (auto _ : state) {
        ui.BuildMesh({1080.f, 1920.f});
        // Reading the result through DoNotOptimize keeps the compiler from dropping work whose
        // outcome is otherwise unused.
        benchmark::DoNotOptimize(ui.Mesh().QuadCount());
    }
    state.counters["quads"] = static_cast<double>(ui.Mesh().QuadCount());
}
BENCHMARK(BM_BuildMesh)->Arg(5)->Arg(20)->Arg(80);

void BM_RaycastAll(benchmark::State& state) {
    Screen screen(static_cast<int>(state.range(0)));
    std::vector<RaycastResult> hits;
    // The untimed first call lets `hits` gain its storage; the same vector is then passed to every
    // iteration, and the counter shows what the last call left in it.
    screen.events->RaycastAll({340.f, 1000.f}, hits);
    for (auto _ : state) {
        screen.events->RaycastAll({340.f, 1000.f}, hits);
        benchmark::DoNotOptimize(hits.data());
    }
    state.counters["hits"] = static_cast<double>(hits.size());
}
BENCHMARK(BM_RaycastAll)->Arg(5)->Arg(20)->Arg(80);

// Timed to the finished picture (glFinish), on llvmpipe with two threads where there is no GPU.
void BM_DrawOffscreen(benchmark::State& state) {
    Log::SetLevel("off");
    // The final 0 keeps a value already set in the environment. It has to be set before the device
    // is created, since llvmpipe reads it while starting up.
    setenv("LP_NUM_THREADS", "2", 0);
    DeviceDesc desc;
    desc.kind = BackendKind::OFFSCREEN;
    desc.width = 540;
    desc.height = 960;
    desc.samples = 0;
    std::string error;
    auto device = GraphicsDevice::Create(desc, error);
    if (!device) {
        // Without an off-screen device the run is marked as skipped with the reason, and the
        // function returns before entering the timing loop.
        state.SkipWithError(("no EGL off-screen device: " + error).c_str());
        return;
    }
    Screen screen(static_cast<int>(state.range(0)));
    UiRenderer ui(*screen.scene);
    // The first draw stays outside the loop so that its one-off costs do not weigh on the mean.
    ui.Draw(*device);
    for (auto _ : state) {
        device->BeginFrame();
        ui.Draw(*device);
        // GL only queues commands; without this wait an iteration would measure the queueing and
        // not the drawing.
        glFinish();
    }
    state.counters["drawCalls"] = ui.DrawCalls();
}
BENCHMARK(BM_DrawOffscreen)->Arg(5)->Arg(20)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
