// Navigation build and query costs on a course the size of one section: a 30 x 150 ground with
// 30 box obstacles. The build runs once per section at warm-up; path queries run whenever an
// opponent changes its mind, several per second across the racers.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <string>

#include "engine/nav/NavMeshBuilder.h"

using namespace engine;

namespace {

// Obstacles placed by a fixed linear congruential sequence, so every run builds the same course.
NavBuildInput MakeCourse() {
    NavBuildInput in;
    in.AddBox({15.f, -0.25f, 75.f}, {15.f, 0.25f, 75.f});
    std::uint32_t seed = 12345u;
    auto next = [&seed] {
        seed = seed * 1664525u + 1013904223u;
        return static_cast<float>(seed >> 8) / static_cast<float>(1u << 24);
    };
    for (int i = 0; i < 30; ++i) {
        Vector3 half(0.5f + next() * 1.5f, 0.75f, 0.5f + next() * 1.5f);
        Vector3 center(2.f + next() * 26.f, half.y, 10.f + next() * 130.f);
        in.AddBox(center, half, math::Euler({0.f, next() * 90.f, 0.f}));
    }
    return in;
}

// Tuning runs: partition and cell size in hundredths from the arguments, with the outline error
// kept at 1.3 cells as the defaults do.
NavBuildSettings TuningSettings(const benchmark::State& state) {
    NavBuildSettings s;
    s.partition = static_cast<NavPartition>(state.range(0));
    s.cellSize = static_cast<float>(state.range(1)) / 100.f;
    s.maxEdgeError = 1.3f * s.cellSize;
    return s;
}

void BuildCourse(benchmark::State& state, const NavBuildSettings& settings) {
    const NavBuildInput course = MakeCourse();
    NavMeshData mesh;
    NavBuildStats stats;
    std::string error;
    for (auto _ : state) {
        if (!NavMeshBuilder::Build(course, settings, mesh, error, &stats)) {
            state.SkipWithError(error.c_str());
            break;
        }
    }
    state.counters["polys"] = stats.polygonCount;
    state.counters["cells"] = static_cast<double>(stats.gridWidth) * stats.gridHeight;
}

void PathAcrossCourse(benchmark::State& state, const NavBuildSettings& settings) {
    const NavBuildInput course = MakeCourse();
    NavMeshData mesh;
    std::string error;
    if (!NavMeshBuilder::Build(course, settings, mesh, error)) {
        state.SkipWithError(error.c_str());
        return;
    }
    NavMeshPath path;
    // Alternate the two directions of a query from one end of the course to the other.
    const Vector3 a(5.f, 0.f, 1.f), b(25.f, 0.f, 149.f);
    bool flip = false;
    for (auto _ : state) {
        bool found = flip ? mesh.CalculatePath(b, a, NAV_ALL_AREAS, path) : mesh.CalculatePath(a, b, NAV_ALL_AREAS, path);
        benchmark::DoNotOptimize(found);
        flip = !flip;
    }
    if (path.Status() != NavMeshPathStatus::COMPLETE) state.SkipWithError("path across the course is not complete");
    state.counters["corners"] = static_cast<double>(path.Corners().size());
    state.counters["length"] = path.Length();
}

// A target on an island past the course's end: the query floods the reachable polygons to
// find the point nearest to it, the costliest kind of query.
void BM_PathToUnreachableIsland(benchmark::State& state) {
    NavBuildInput course = MakeCourse();
    course.AddBox({15.f, -0.25f, 160.f}, {5.f, 0.25f, 5.f});
    NavMeshData mesh;
    std::string error;
    if (!NavMeshBuilder::Build(course, NavBuildSettings{}, mesh, error)) {
        state.SkipWithError(error.c_str());
        return;
    }
    NavMeshPath path;
    for (auto _ : state) benchmark::DoNotOptimize(mesh.CalculatePath({5.f, 0.f, 1.f}, {15.f, 0.f, 160.f}, NAV_ALL_AREAS, path));
    if (path.Status() != NavMeshPathStatus::PARTIAL) state.SkipWithError("path to the island is not partial");
    state.counters["corners"] = static_cast<double>(path.Corners().size());
}

void BM_BuildCourse(benchmark::State& state) { BuildCourse(state, NavBuildSettings{}); }
void BM_PathAcrossCourse(benchmark::State& state) { PathAcrossCourse(state, NavBuildSettings{}); }
void BM_BuildCourseTuning(benchmark::State& state) { BuildCourse(state, TuningSettings(state)); }
void BM_PathAcrossCourseTuning(benchmark::State& state) { PathAcrossCourse(state, TuningSettings(state)); }

// The shipped settings first, then the tuning table: partition (0 watershed, 1 monotone) x
// cell size in hundredths.
#define NAV_TUNING ArgsProduct({{0, 1}, {20, 30, 35, 40}})
BENCHMARK(BM_BuildCourse)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PathAcrossCourse)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_PathToUnreachableIsland)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_BuildCourseTuning)->NAV_TUNING->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PathAcrossCourseTuning)->NAV_TUNING->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
