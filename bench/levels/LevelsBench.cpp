// Set-up cost of the pack's sections: Section::Setup of each template (parts, spawners, pickup
// groups and the navigation mesh), and a whole warm-up's level side: the level's section list
// drawn, then the first section created and set up.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <memory>
#include <string>

#include "Toolkit/RandomGenerator.h"
#include "engine/assets/AssetDatabase.h"
#include "engine/core/Log.h"
#include "game/Registration.h"
#include "game/levels/LevelGenerator.h"
#include "tools/CourseStage.h"

namespace {

// Times the building of single sections and of a level's opening section, all on one content pack
// that the benchmarks share. main registers the section benchmarks by index, and ThePack opens the
// pack when the first of them runs. A successful pass builds on the shared stage and then clears
// it with the clock paused, so the next build starts from a cleared stage.
struct Pack {
    Pack() : db(engine::AssetDatabase::DefaultRoot()), stage(db) {}
    // Must stay above stage, which is constructed from it: members are initialized in declaration
    // order.
    engine::AssetDatabase db;
    tools::CourseStage stage;
};

Pack& ThePack() {
    // The static is initialized once, with the content types registered before the database is
    // opened. The object is never deleted, so no destructor runs at exit.
    static Pack* pack = [] {
        RegisterContentTypes();
        return new Pack();
    }();
    return *pack;
}

void SectionSetup(benchmark::State& state, size_t index) {
    Pack& pack = ThePack();
    const auto sections = pack.stage.SectionTemplates();
    // Indices are fixed before the pack is opened, so a pack with fewer sections reports an error
    // instead of reading past the list.
    if (!pack.stage.Ok() || index >= sections.size()) {
        state.SkipWithError("the pack's sections are not available");
        return;
    }
    int seed = 1;
    for (auto _ : state) {
        std::string why;
        Section* s = pack.stage.Build(*sections[index].second, seed++, why);
        if (!s) {
            state.SkipWithError(why.c_str());
            return;
        }
        state.PauseTiming();
        pack.stage.Clear();
        state.ResumeTiming();
    }
    state.SetLabel(sections[index].first);
}

void LevelWarmup(benchmark::State& state) {
    Pack& pack = ThePack();
    if (!pack.stage.Ok()) {
        state.SkipWithError(pack.stage.Error().c_str());
        return;
    }
    std::int64_t level = 0;
    for (auto _ : state) {
        ORV::UvelToolkit::RandomGenerator random(static_cast<std::int32_t>(level * 7919 + 1));
        // The level number cycles through 0 to 11 while the random seed keeps changing: 1, 7920,
        // 15839. The increment happens here, so Build below receives 1 on the first pass.
        auto list = LevelGenerator::GenerateLevel(pack.stage.Def(), level++ % 12, random, nullptr, nullptr);
        if (list.empty() || !list.front().Get()) {
            state.SkipWithError("the level has no section");
            return;
        }
        std::string why;
        if (!pack.stage.Build(*list.front().Get(), static_cast<int>(level), why)) {
            state.SkipWithError(why.c_str());
            return;
        }
        state.PauseTiming();
        pack.stage.Clear();
        state.ResumeTiming();
    }
}

}  // namespace

int main(int argc, char** argv) {
    engine::Log::SetLevel(engine::LogLevel::WARNING);
    benchmark::Initialize(&argc, argv);
    for (size_t i = 0; i < 6; ++i)
        benchmark::RegisterBenchmark(("Section.Setup/" + std::to_string(i)).c_str(), SectionSetup, i)->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("Level.Warmup", LevelWarmup)->Unit(benchmark::kMillisecond);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
