#pragma once
// The game as `tether-race --headless --autoplay --levels N --seed S` sets it up, inside a test
// or benchmark: its own empty data folder (no saved progress), the content pack (TR_ASSETS, else
// `packRoot`), the seeded clock sources, and the runtime on the main scene with the level loop
// and the autopilot. The caller runs the frames:
//
//   tr::HeadlessGame game(1, 3);
//   while (game.Started() && !game.Recorder().Finished()) game.Scene().Frame(app::HEADLESS_FRAME_SECONDS);
//
// The content types must be registered first (RegisterContentTypes). One at a time per process.
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

#include "Toolkit/PauseController.h"
#include "Toolkit/RandomGenerator.h"
#include "app/LevelRecorder.h"
#include "app/Options.h"
#include "app/Runtime.h"
#include "engine/assets/AssetDatabase.h"
#include "engine/core/Scene.h"
#include "engine/platform/KeyValueStore.h"
#include "engine/platform/Storage.h"

namespace tr {

/// What a HeadlessGame may add to the plain headless run.
struct HeadlessExtras {
    bool dev = false;       // development mode, as --dev (the debug panel unlocked)
    bool pictures = false;  // frames drawn off-screen, as for --screenshot (none is written)
};

class HeadlessGame {
public:
    /// `levels`: the run ends after that many (-1: never). `packRoot`: the pack when TR_ASSETS is unset.
    HeadlessGame(int levels, int seed, const std::filesystem::path& packRoot = "assets", HeadlessExtras extras = {})
        : data(std::filesystem::temp_directory_path() / ("tr-headless-game-" + std::to_string(::getpid()))),
          database(PackRoot(packRoot)) {
        std::filesystem::remove_all(data);
        std::filesystem::create_directories(data);
        engine::Storage::SetDataFolder(data.string());
        engine::KeyValueStore::Shared().Reload();  // the new folder's (empty) values, not the last run's
        engine::AssetDatabase::SetMain(&database);
        ORV::UvelToolkit::RandomGenerator::SeedClockSource(static_cast<std::uint64_t>(seed));
        app::Options options;
        options.headless = true;
        options.autoplay = true;
        options.levels = levels;
        options.seed = seed;
        options.dev = extras.dev;
        ORV::UvelToolkit::PauseController::RunningInEditor() = extras.dev;  // as the program does for --dev
        // A screenshot path gives the headless program its off-screen device; Run(), which would
        // write it, is never called.
        if (extras.pictures) options.screenshot = (data / "unused.png").string();
        runtime = std::make_unique<app::Runtime>(options);
        started = runtime->Start("scenes/main.json");
    }
    ~HeadlessGame() {
        runtime.reset();
        ORV::UvelToolkit::PauseController::RunningInEditor() = false;
        engine::AssetDatabase::SetMain(nullptr);
        engine::KeyValueStore::Shared().Reload();
        engine::Storage::SetDataFolder("");
        std::filesystem::remove_all(data);
    }
    HeadlessGame(const HeadlessGame&) = delete;
    HeadlessGame& operator=(const HeadlessGame&) = delete;

    /// False when the main scene could not be loaded (the log says why).
    bool Started() const { return started && runtime->Recorder(); }
    engine::Scene& Scene() { return runtime->GetScene(); }
    app::LevelRecorder& Recorder() { return *runtime->Recorder(); }
    app::Runtime& Runtime() { return *runtime; }
    /// The autoplay finger, for taps of the caller's own.
    engine::InjectedInputSource& Input() { return *runtime->InjectedInput(); }

private:
    static std::filesystem::path PackRoot(const std::filesystem::path& fallback) {
        const char* env = std::getenv("TR_ASSETS");
        return env && *env ? std::filesystem::path(env) : fallback;
    }

    std::filesystem::path data;
    engine::AssetDatabase database;
    std::unique_ptr<app::Runtime> runtime;
    bool started = false;
};

}  // namespace tr
