// The saved record's round trip: encode + atomic write, and read + decode, of a record the size
// the game keeps (three entries) and of a large one (many entries), to see the per-entry cost.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <unistd.h>

#include "Toolkit/PersitantDataUtils.h"
#include "engine/core/Log.h"
#include "engine/platform/Storage.h"
#include "game/core/SavedData.h"

using ORV::UvelToolkit::PersitantDataUtils;

namespace {

// Times saving, loading and encoding a record with 0 and with 100 extra entries. Folder points the
// storage layer at a temporary folder named after the process id, so concurrent runs do not share
// files, and its destructor resets that setting before deleting the folder. The save and load
// benchmarks must create it before they touch the file, while encoding works in memory and needs
// none.
struct Folder {
    Folder() {
        path = std::filesystem::temp_directory_path() / ("tr-bench-save-" + std::to_string(::getpid()));
        engine::Storage::SetDataFolder(path.string());
        engine::Log::SetLevel("off");
    }
    ~Folder() {
        engine::Storage::SetDataFolder("");
        std::filesystem::remove_all(path);
    }
    std::filesystem::path path;
};

SavedData MakeRecord(int extraEntries) {
    SavedData d;
    d.inventory.AddReward(SavedDataTUType::LEVEL_IDX, 41);
    d.inventory.SetCount(SavedDataTUType::BEST_SCORE_DEFAULT, 1234);
    d.inventory.AddReward(SavedDataTUType::CURRENCY, 98765);
    // Each index makes its own key, skin0 to skin99 for an argument of 100, so no two additions
    // share one.
    for (int i = 0; i < extraEntries; ++i)
        d.inventory.AddReward(SavedDataTUType(SavedDataTUCategory::SKIN, "skin" + std::to_string(i)), i);
    return d;
}

void BM_SaveData(benchmark::State& state) {
    Folder folder;
    SavedData d = MakeRecord(static_cast<int>(state.range(0)));
    for (auto _ : state) benchmark::DoNotOptimize(PersitantDataUtils::SaveData("save.json", d));
    state.SetLabel(std::to_string(d.inventory.Count()) + " entries");
}

void BM_LoadData(benchmark::State& state) {
    Folder folder;
    // Written once before the timed loop, so that the passes only read and decode.
    PersitantDataUtils::SaveData("save.json", MakeRecord(static_cast<int>(state.range(0))));
    for (auto _ : state) {
        // A fresh record for each pass keeps earlier contents out of the decode.
        SavedData back;
        benchmark::DoNotOptimize(PersitantDataUtils::LoadData("save.json", back));
    }
}

void BM_EncodeOnly(benchmark::State& state) {
    SavedData d = MakeRecord(static_cast<int>(state.range(0)));
    for (auto _ : state) benchmark::DoNotOptimize(engine::WriteFields(d).dump());
}

}  // namespace

BENCHMARK(BM_SaveData)->Arg(0)->Arg(100);
BENCHMARK(BM_LoadData)->Arg(0)->Arg(100);
BENCHMARK(BM_EncodeOnly)->Arg(0)->Arg(100);
BENCHMARK_MAIN();
