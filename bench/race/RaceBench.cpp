// The whole game timed headless, as `tether-race --headless --autoplay --levels N --seed S` runs
// it: the content pack, the main scene, the level loop, the autopilot for the player and the
// three computer opponents, cables and sections as raced, with nothing drawn.
//
// BM_Race: one iteration is a run of `levels` levels from a fresh data folder. Figures:
//   x_realtime      game seconds raced per wall second, over the frames of the races (from Go to
//                   the level's end; the menus' pauses and warm-ups left out)
//   x_realtime_cpu  the same per second of the thread's processor time (steadier on a busy machine)
//   run_x_realtime  the whole run's game seconds per wall second, menus and warm-ups included
// BM_RaceAllocations: the same levels and seeds, its race frames sorted and their allocations
// counted. Only the process's first run replays the program's races frame for frame (some state
// outlives a runtime), so this one's frame counts differ a little from BM_Race's:
//   race_frames, cable_frames   frames raced, and of those the ones in which something happened
//                   to a cable (laid, dropped, paid out, reeled in, lengthened: support/RaceFrames.h)
//   allocs_steady   heap allocations (operator new and the C allocator) over the whole run in the
//                   other race frames, the level's last one aside; the goal is 0
//   allocs_cable    the same in the cable frames, which may allocate
//   allocs_end      the same in the frames that end a level (progress saved)
// BM_LevelWarmup: the warm-up of a level with its four racers (the core controller's Warmup, as
// the menu does between levels), and the first frame after it, which runs the new objects'
// first-frame hooks and destroys the old level. Figures in milliseconds per warm-up (wall; and
// both_cpu_ms, the two together in the thread's processor time).
#include <benchmark/benchmark.h>
#include <time.h>

#include <chrono>
#include <cstdint>
#include <string>
#include <vector>

#include "app/LevelRecorder.h"
#include "app/Options.h"
#include "app/ScreenPilot.h"
#include "engine/core/Log.h"
#include "engine/core/Scene.h"
#include "game/Registration.h"
#include "game/core/AppController.h"
#include "game/core/CoreController.h"
#include "support/AllocationCounter.h"
#include "support/HeadlessGame.h"
#include "support/RaceFrames.h"

namespace {

constexpr int SEED = 3;

double ThreadSeconds() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) + 1e-9 * static_cast<double>(t.tv_nsec);
}

void Setup() {
    static const bool once = [] {
        RegisterContentTypes();
        engine::Log::SetLevel("warning");
        return true;
    }();
    (void)once;
}

// Figures of one or more runs, added up.
struct RunFigures {
    double raceWall = 0, raceCpu = 0, runWall = 0, gameSeconds = 0, runGameSeconds = 0;
    std::int64_t raceFrames = 0, cableFrames = 0, endFrames = 0, allocsSteady = 0, allocsCable = 0, allocsEnd = 0;
};

// Plays a whole run of `levels` levels; false with `error` set when it cannot. With `sortFrames`
// every race frame is sorted by what happened to the cables (two scene walks per frame, outside
// the timed frame but not without effect on the caches: the timing runs go without).
bool PlayRun(int levels, bool sortFrames, RunFigures& f, std::string& error) {
    tr::HeadlessGame game(levels, SEED, TR_SOURCE_ASSETS);
    if (!game.Started()) {
        error = "the game cannot start (see the log)";
        return false;
    }
    engine::Scene& scene = game.Scene();
    app::LevelRecorder& recorder = game.Recorder();
    tr::CableSnapshot before, after;
    while (!recorder.Finished()) {
        const bool racing = recorder.Racing();
        if (racing && sortFrames) before.Read(scene);
        const double gameBefore = scene.GetClock().gameTime;
        const std::int64_t allocs0 = tr::AllocationCount();
        const double cpu0 = ThreadSeconds();
        const auto wall0 = std::chrono::steady_clock::now();
        scene.Frame(app::HEADLESS_FRAME_SECONDS);
        const double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - wall0).count();
        const double cpu = ThreadSeconds() - cpu0;
        const std::int64_t allocs = tr::AllocationCount() - allocs0;
        const double frameGame = scene.GetClock().gameTime - gameBefore;
        f.runWall += wall;
        f.runGameSeconds += frameGame;
        if (!racing) continue;
        ++f.raceFrames;
        f.raceWall += wall;
        f.raceCpu += cpu;
        f.gameSeconds += frameGame;
        if (!sortFrames) continue;
        after.Read(scene);
        if (!recorder.Racing()) {
            ++f.endFrames;  // the level ended: progress saved, racers celebrate
            f.allocsEnd += allocs;
        } else if (after != before) {
            ++f.cableFrames;
            f.allocsCable += allocs;
        } else {
            f.allocsSteady += allocs;
        }
    }
    if (recorder.ExitCode() != 0) {
        error = "a level could not be played (see the log)";
        return false;
    }
    return true;
}

// One run per iteration (state.range(0) levels), timed by the wall time of its frames.
bool PlayRuns(benchmark::State& state, bool sortFrames, RunFigures& f) {
    Setup();
    for (auto _ : state) {
        const double wallBefore = f.runWall;
        std::string error;
        if (!PlayRun(static_cast<int>(state.range(0)), sortFrames, f, error)) {
            state.SkipWithError(error.c_str());
            return false;
        }
        state.SetIterationTime(f.runWall - wallBefore);
    }
    return true;
}

void BM_Race(benchmark::State& state) {
    RunFigures f;
    if (!PlayRuns(state, false, f)) return;
    const double iterations = static_cast<double>(state.iterations());
    state.counters["x_realtime"] = f.raceWall > 0 ? f.gameSeconds / f.raceWall : 0;
    state.counters["x_realtime_cpu"] = f.raceCpu > 0 ? f.gameSeconds / f.raceCpu : 0;
    state.counters["run_x_realtime"] = f.runWall > 0 ? f.runGameSeconds / f.runWall : 0;
    state.counters["game_seconds"] = f.gameSeconds / iterations;
}
BENCHMARK(BM_Race)->Arg(10)->Iterations(1)->UseManualTime()->Unit(benchmark::kSecond);

void BM_RaceAllocations(benchmark::State& state) {
    RunFigures f;
    if (!PlayRuns(state, true, f)) return;
    const double iterations = static_cast<double>(state.iterations());
    state.counters["race_frames"] = static_cast<double>(f.raceFrames) / iterations;
    state.counters["cable_frames"] = static_cast<double>(f.cableFrames) / iterations;
    state.counters["end_frames"] = static_cast<double>(f.endFrames) / iterations;
    state.counters["allocs_steady"] = static_cast<double>(f.allocsSteady) / iterations;
    state.counters["allocs_cable"] = static_cast<double>(f.allocsCable) / iterations;
    state.counters["allocs_end"] = static_cast<double>(f.allocsEnd) / iterations;
}
BENCHMARK(BM_RaceAllocations)->Arg(10)->Iterations(1)->UseManualTime()->Unit(benchmark::kSecond);

void BM_LevelWarmup(benchmark::State& state) {
    Setup();
    tr::HeadlessGame game(-1, SEED, TR_SOURCE_ASSETS);
    if (!game.Started()) {
        state.SkipWithError("the game cannot start (see the log)");
        return;
    }
    // Nobody presses play: the menu stays, and the benchmark warms the levels up itself.
    if (app::ScreenPilot* pilot = game.Scene().Find<app::ScreenPilot>()) pilot->SetEnabled(false);
    game.Recorder().SetEnabled(false);
    engine::Scene& scene = game.Scene();
    scene.Frame(app::HEADLESS_FRAME_SECONDS);  // the application controller's first warm-up
    AppController* application = scene.Find<AppController>();
    CoreController* core = application ? application->coreGame.Get() : nullptr;
    if (!core) {
        state.SkipWithError("the main scene has no core controller");
        return;
    }
    double warmup = 0, firstFrame = 0, cpu = 0;
    std::int64_t level = 0;
    for (auto _ : state) {
        const double cpu0 = ThreadSeconds();
        const auto t0 = std::chrono::steady_clock::now();
        core->Warmup(level++ % 10);
        const auto t1 = std::chrono::steady_clock::now();
        scene.Frame(app::HEADLESS_FRAME_SECONDS);
        const auto t2 = std::chrono::steady_clock::now();
        cpu += ThreadSeconds() - cpu0;
        if (!core->LastWarmupError().empty()) {
            state.SkipWithError(core->LastWarmupError().c_str());
            return;
        }
        warmup += std::chrono::duration<double>(t1 - t0).count();
        firstFrame += std::chrono::duration<double>(t2 - t1).count();
        state.SetIterationTime(std::chrono::duration<double>(t2 - t0).count());
    }
    const double iterations = static_cast<double>(state.iterations());
    state.counters["warmup_ms"] = 1e3 * warmup / iterations;
    state.counters["first_frame_ms"] = 1e3 * firstFrame / iterations;
    state.counters["both_cpu_ms"] = 1e3 * cpu / iterations;
}
BENCHMARK(BM_LevelWarmup)->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
