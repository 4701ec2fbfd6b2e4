#pragma once
// The game as the program runs it, for the render benchmarks: the content pack, the main scene,
// the level recorder and the autopilot (seed 7) on the off-screen back end at 540x960, llvmpipe
// with two threads unless the environment says otherwise. The renderer is taken out of the
// scene's frame so that each render step can be timed on its own.
#include <epoxy/gl.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

#include <unistd.h>

#include "Toolkit/RandomGenerator.h"
#include "app/LevelRecorder.h"
#include "app/Runtime.h"
#include "engine/assets/AssetDatabase.h"
#include "engine/core/Log.h"
#include "engine/core/Scene.h"
#include "engine/platform/Storage.h"
#include "engine/render/Renderer.h"
#include "game/Registration.h"

namespace bench {

constexpr int SEED = 7;

/// Milliseconds on the monotonic clock, which every process of the machine shares.
inline double NowMs() {
    using namespace std::chrono;
    return duration<double, std::milli>(steady_clock::now().time_since_epoch()).count();
}

/// What every benchmark of the whole game sets once: llvmpipe with two threads (unless the
/// environment says otherwise), warnings and errors only, the game's content types known.
inline void PrepareProcess() {
    setenv("LP_NUM_THREADS", "2", 0);
    setenv("LIBGL_ALWAYS_SOFTWARE", "1", 0);
    engine::Log::SetLevel(engine::LogLevel::WARNING);
    static const bool registered = [] {
        RegisterContentTypes();
        return true;
    }();
    (void)registered;
}

struct Game {
    std::unique_ptr<engine::AssetDatabase> database;
    std::unique_ptr<app::Runtime> runtime;
    app::LevelRecorder* recorder = nullptr;
    double startMs = 0.0;      // Start() and the first frame drawn
    double firstFrameMs = 0.0; // the first frame's render step alone
    double lastSimMs = 0.0;    // the simulation of the last frame (Frame() less its render step)

    bool Start(std::string& why) {
        PrepareProcess();
        const std::filesystem::path data = std::filesystem::temp_directory_path() /
                                           ("tether-race-bench-" + std::to_string(getpid()));
        std::filesystem::remove_all(data);
        dataFolder = data;
        engine::Storage::SetDataFolder(data.string());
        ORV::UvelToolkit::RandomGenerator::SeedClockSource(SEED);

        const double begin = NowMs();
        database = std::make_unique<engine::AssetDatabase>(engine::AssetDatabase::DefaultRoot());
        engine::AssetDatabase::SetMain(database.get());
        app::Options options;
        options.headless = true;
        options.autoplay = true;
        options.seed = SEED;
        // A screenshot path gives the headless program its off-screen device; Run() is never
        // called here, so nothing is written.
        options.screenshot = (data / "unused.png").string();
        runtime = std::make_unique<app::Runtime>(options);
        if (!runtime->Start("scenes/main.json")) {
            why = "the game did not start (see the log)";
            return false;
        }
        runtime->GetScene().RemoveSystem(&runtime->GetRenderer());
        recorder = runtime->GetScene().Find<app::LevelRecorder>();
        if (!recorder) {
            why = "no level recorder";
            return false;
        }
        firstFrameMs = Frame();
        startMs = NowMs() - begin;
        return true;
    }

    /// One frame: the simulation, then the render step timed to the finished picture (ms).
    double Frame() {
        const double simBegin = NowMs();
        runtime->GetScene().Frame(app::HEADLESS_FRAME_SECONDS);
        const double begin = NowMs();
        lastSimMs = begin - simBegin;
        runtime->GetRenderer().OnRender();
        glFinish();
        return NowMs() - begin;
    }

    ~Game() {
        runtime.reset();
        engine::AssetDatabase::SetMain(nullptr);
        std::error_code ec;
        if (!dataFolder.empty()) std::filesystem::remove_all(dataFolder, ec);
    }

private:
    std::filesystem::path dataFolder;
};

}  // namespace bench
