// Start-up to the main menu: how long a process takes from its start to the first frame on
// screen, and until the programs it left for later are ready, with a shader cache that is cold
// (switched off, or an empty folder) or warm. Each run is a child process of this program (the
// same binary, started with --startup-child), so that nothing a run compiled can help the next;
// its figures come back on a pipe. Off-screen at 540x960, llvmpipe with two threads.
//
//   StartToMenu/cold_off     MESA_SHADER_CACHE_DISABLE=true
//   StartToMenu/cold_empty   an empty MESA_SHADER_CACHE_DIR for each run
//   StartToMenu/warm         a cache folder one untimed run has filled
//
// Counters (averages over the runs; min, median and max of the first frame too):
//   first_frame_ms   process start (just before the spawn) to the first frame finished (glFinish)
//   to_main_ms       process start to main() (loading the program and its libraries)
//   first_render_ms  the first frame's render step alone (the 3D picture and the menu over it)
//   first_sim_ms     the first frame's simulation (the first level is built in it)
//   start_ms         the game's start-up before the first frame, of which
//     device_ms        making the graphics device and its context (on a thread of its own
//                      off-screen, alongside the main scene), device_wait_ms what start-up still
//                      waited for it, scene_ms loading the main scene, programs_ms the renderer's
//                      own objects and the list of programs to prepare
//   ready_ms         process start to the frame after which no program is left to prepare
//   menu_frames      frames drawn until then, and worst_menu_frame_ms the slowest of them
//                    (the first one left out)
//   programs_built   programs a frame after the first had to wait for, over those frames
//
//   StartToMenu/early_tap_cold_off  play tapped from the first frame on (cache off): the course is still held
//                      back when the menu takes it, so the frame of the tap makes everything left
//                      ready. tap_frame_ms that frame's render step, tap_at_frame its number,
//                      worst_race_frame_ms the slowest render step of the race's first 120
//                      frames and race_programs_built the programs they waited for
#include <benchmark/benchmark.h>

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "BenchGame.h"
#include "app/ScreenPilot.h"
#include "engine/platform/Input.h"
#include "game/core/CoreController.h"
#include "game/screens/UIMainMenu.h"
#include "game/screens/UIRootController.h"

extern char** environ;

namespace {

constexpr const char* CHILD_FLAG = "--startup-child";
constexpr int MAX_MENU_FRAMES = 600;  // a run that has not got ready by then reports what it has

struct RunFigures {
    double firstFrameMs = 0.0, readyMs = 0.0, worstMenuFrameMs = 0.0, toMainMs = 0.0, firstRenderMs = 0.0;
    double firstSimMs = 0.0, startMs = 0.0, deviceMs = 0.0, deviceWaitMs = 0.0, sceneMs = 0.0, programsMs = 0.0;
    double menuFrames = 0, programsBuilt = 0;
    double tapFrameMs = 0.0, tapAtFrame = 0, worstRaceFrameMs = 0.0, raceProgramsBuilt = 0;  // EarlyTap only

    /// Each figure with the name of its counter, in the order they travel on the pipe.
    template <class F> void Each(F&& f) {
        const std::pair<const char*, double*> figures[] = {
            {"first_frame_ms", &firstFrameMs}, {"ready_ms", &readyMs}, {"worst_menu_frame_ms", &worstMenuFrameMs},
            {"to_main_ms", &toMainMs}, {"first_render_ms", &firstRenderMs}, {"first_sim_ms", &firstSimMs},
            {"start_ms", &startMs}, {"device_ms", &deviceMs}, {"device_wait_ms", &deviceWaitMs}, {"scene_ms", &sceneMs},
            {"programs_ms", &programsMs}, {"menu_frames", &menuFrames}, {"programs_built", &programsBuilt},
            {"tap_frame_ms", &tapFrameMs}, {"tap_at_frame", &tapAtFrame}, {"worst_race_frame_ms", &worstRaceFrameMs},
            {"race_programs_built", &raceProgramsBuilt}};
        for (const auto& [name, value] : figures) f(name, *value);
    }
};

constexpr int RACE_FRAMES = 120;

/// Taps play from the first frame after the start until the race begins, then draws the race's
/// first RACE_FRAMES frames.
void TapEarly(bench::Game& game, RunFigures& f) {
    engine::Scene& scene = game.runtime->GetScene();
    if (auto* pilot = scene.Find<app::ScreenPilot>()) pilot->SetEnabled(false);  // the taps are ours
    CoreController* core = scene.Find<CoreController>();
    UIRootController* root = scene.Find<UIRootController>();
    if (!core || !root || !root->mainMenu.Get() || !root->mainMenu->playButton.Get()) return;
    bool started = false;
    core->onGameStarted.Subscribe([&] { started = true; });
    const engine::Renderer& renderer = game.runtime->GetRenderer();
    for (int frame = 1; !started && frame < MAX_MENU_FRAMES; ++frame) {
        if (frame % 4 == 1) game.runtime->InjectedInput()->Tap(app::ScreenPilot::ScreenPoint(*root->mainMenu->playButton));
        f.tapFrameMs = game.Frame();
        f.tapAtFrame = frame;
    }
    for (int frame = 0; frame < RACE_FRAMES; ++frame) {
        f.worstRaceFrameMs = std::max(f.worstRaceFrameMs, game.Frame());
        f.raceProgramsBuilt += renderer.Stats().programsBuilt;
    }
}

/// The child: starts the game, draws frames until nothing is left to prepare (or, with `tap`,
/// until the race begins: see TapEarly), writes its figures as one line to `out`.
int RunChild(double spawnedAtMs, double mainAtMs, int out, bool tap) {
    bench::Game game;
    std::string why;
    if (!game.Start(why)) {
        std::fprintf(stderr, "startup child: %s\n", why.c_str());
        return 1;
    }
    RunFigures f;
    f.firstFrameMs = bench::NowMs() - spawnedAtMs;
    f.toMainMs = mainAtMs - spawnedAtMs;
    f.firstRenderMs = game.firstFrameMs;
    f.firstSimMs = game.lastSimMs;
    const app::StartTimes& start = game.runtime->StartupTimes();
    f.startMs = start.total;
    f.deviceMs = start.device;
    f.deviceWaitMs = start.deviceWait;
    f.sceneMs = start.scene;
    f.programsMs = start.programs;
    const engine::Renderer& renderer = game.runtime->GetRenderer();
    f.menuFrames = 1;
    if (tap) TapEarly(game, f);
    while (!tap && renderer.ProgramsLeftToPrepare() > 0 && f.menuFrames < MAX_MENU_FRAMES) {
        f.worstMenuFrameMs = std::max(f.worstMenuFrameMs, game.Frame());
        f.programsBuilt += renderer.Stats().programsBuilt;
        ++f.menuFrames;
    }
    f.readyMs = bench::NowMs() - spawnedAtMs;
    std::string line;
    f.Each([&](const char*, double v) { line += std::to_string(v) + " "; });
    line += "\n";
    return write(out, line.data(), line.size()) == static_cast<ssize_t>(line.size()) ? 0 : 1;
}

/// Runs one child with `env` added to this process's environment; false with `why` set when it
/// did not report.
bool RunOnce(const std::vector<std::string>& env, RunFigures& f, std::string& why, bool tap = false) {
    int fds[2];
    if (pipe(fds) != 0) {
        why = "no pipe";
        return false;
    }
    std::vector<std::string> vars;
    for (char** e = environ; *e; ++e) {
        const std::string_view v(*e);
        const bool replaced = std::any_of(env.begin(), env.end(), [&](const std::string& mine) {
            return v.substr(0, v.find('=')) == std::string_view(mine).substr(0, mine.find('='));
        });
        if (!replaced) vars.emplace_back(v);
    }
    vars.insert(vars.end(), env.begin(), env.end());
    std::vector<char*> envp;
    for (std::string& v : vars) envp.push_back(v.data());
    envp.push_back(nullptr);

    const std::string self = std::filesystem::read_symlink("/proc/self/exe").string();
    const double spawnedAt = bench::NowMs();
    std::string at = std::to_string(spawnedAt), fd = std::to_string(fds[1]);
    std::string flag = CHILD_FLAG, mode = tap ? "tap" : "menu";
    std::string exe = self;
    char* argv[] = {exe.data(), flag.data(), at.data(), fd.data(), mode.data(), nullptr};
    pid_t pid = 0;
    const int spawned = posix_spawn(&pid, self.c_str(), nullptr, nullptr, argv, envp.data());
    close(fds[1]);
    if (spawned != 0) {
        close(fds[0]);
        why = "the child did not start";
        return false;
    }
    std::string text;
    char buffer[256];
    for (ssize_t n; (n = read(fds[0], buffer, sizeof buffer)) > 0;) text.append(buffer, static_cast<size_t>(n));
    close(fds[0]);
    int status = 0;
    waitpid(pid, &status, 0);
    bool complete = WIFEXITED(status) && WEXITSTATUS(status) == 0;
    std::istringstream in(text);
    f.Each([&](const char*, double& v) { complete = complete && static_cast<bool>(in >> v); });
    if (!complete) {
        why = "the child did not report (see its log above)";
        return false;
    }
    return true;
}

enum class Cache { OFF, EMPTY, WARM };

void BM_StartToMenu(benchmark::State& state, Cache cache, bool tap = false) {
    const std::filesystem::path root = std::filesystem::temp_directory_path() /
                                       ("tether-race-bench-startup-" + std::to_string(getpid()));
    std::vector<std::string> env = {"LP_NUM_THREADS=2", "LIBGL_ALWAYS_SOFTWARE=1"};
    const std::filesystem::path warmDir = root / "warm";
    std::string why;
    RunFigures f;
    if (cache == Cache::OFF) env.push_back("MESA_SHADER_CACHE_DISABLE=true");
    if (cache == Cache::WARM) {
        std::filesystem::create_directories(warmDir);
        env.push_back("MESA_SHADER_CACHE_DISABLE=false");
        env.push_back("MESA_SHADER_CACHE_DIR=" + warmDir.string());
        if (!RunOnce(env, f, why)) {
            state.SkipWithError(why.c_str());
            return;
        }
    }
    RunFigures sum;
    std::vector<double> firstFrames;
    double fastest = 1e30, slowest = 0.0;
    int runs = 0;
    for (auto _ : state) {
        std::vector<std::string> runEnv = env;
        if (cache == Cache::EMPTY) {
            const std::filesystem::path dir = root / ("empty-" + std::to_string(runs));
            std::filesystem::create_directories(dir);
            runEnv.push_back("MESA_SHADER_CACHE_DISABLE=false");
            runEnv.push_back("MESA_SHADER_CACHE_DIR=" + dir.string());
        }
        if (!RunOnce(runEnv, f, why, tap)) {
            state.SkipWithError(why.c_str());
            break;
        }
        state.SetIterationTime(f.firstFrameMs * 1e-3);
        fastest = std::min(fastest, f.firstFrameMs);
        slowest = std::max(slowest, f.firstFrameMs);
        firstFrames.push_back(f.firstFrameMs);
        std::vector<double> values;
        f.Each([&](const char*, double v) { values.push_back(v); });
        size_t i = 0;
        sum.Each([&](const char*, double& v) { v += values[i++]; });
        ++runs;
    }
    std::error_code ec;
    std::filesystem::remove_all(root, ec);
    if (runs == 0) return;
    const double n = runs;
    sum.Each([&](const char* name, double& v) {
        const bool tapFigure = std::strstr(name, "tap_") || std::strstr(name, "race_");
        if (tapFigure == tap) state.counters[name] = v / n;
    });
    std::sort(firstFrames.begin(), firstFrames.end());
    state.counters["first_frame_min_ms"] = fastest;
    state.counters["first_frame_median_ms"] = firstFrames[firstFrames.size() / 2];
    state.counters["first_frame_max_ms"] = slowest;
}

}  // namespace

BENCHMARK_CAPTURE(BM_StartToMenu, cold_off, Cache::OFF)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK_CAPTURE(BM_StartToMenu, cold_empty, Cache::EMPTY)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK_CAPTURE(BM_StartToMenu, warm, Cache::WARM)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK_CAPTURE(BM_StartToMenu, early_tap_cold_off, Cache::OFF, true)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);

int main(int argc, char** argv) {
    const double mainAt = bench::NowMs();
    if (argc == 5 && std::strcmp(argv[1], CHILD_FLAG) == 0)
        return RunChild(std::atof(argv[2]), mainAt, std::atoi(argv[3]), std::strcmp(argv[4], "tap") == 0);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
