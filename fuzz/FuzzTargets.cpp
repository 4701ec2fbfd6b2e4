// The fuzz targets. Inputs that stand for files are written to a scratch folder of the process
// (in memory where /dev/shm exists) and read by the real loaders from there; inputs that stand
// for several files (nesting templates, a scene and its templates) are split at lines holding
// only "----".
#include "fuzz/FuzzTargets.h"

#include <signal.h>
#include <unistd.h>

#include <cerrno>

#include <array>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "Toolkit/PersitantDataUtils.h"
#include "app/Options.h"
#include "engine/assets/AssetDatabase.h"
#include "engine/audio/AudioClip.h"
#include "engine/core/Instantiate.h"
#include "engine/core/Log.h"
#include "engine/core/Scene.h"
#include "engine/platform/KeyValueStore.h"
#include "engine/platform/Storage.h"
#include "game/core/SavedData.h"
#include "game/Registration.h"

namespace fuzz {
namespace {

namespace fs = std::filesystem;

const fs::path& Scratch() {
    static const fs::path folder = [] {
        fs::path base = fs::is_directory("/dev/shm") ? fs::path("/dev/shm") : fs::temp_directory_path();
        // libFuzzer often ends a run without the exit handlers: the folders of earlier runs whose
        // process is gone are removed here instead.
        std::error_code ec;
        for (const auto& e : fs::directory_iterator(base, ec)) {
            const std::string name = e.path().filename().string();
            if (name.rfind("tr-fuzz-", 0) != 0) continue;
            const long pid = std::strtol(name.c_str() + 8, nullptr, 10);
            if (pid > 0 && ::kill(static_cast<pid_t>(pid), 0) != 0 && errno == ESRCH) fs::remove_all(e.path(), ec);
        }
        fs::path p = base / ("tr-fuzz-" + std::to_string(::getpid()));
        fs::remove_all(p);
        fs::create_directories(p);
        std::atexit([] {
            std::error_code ignored;
            fs::remove_all(Scratch(), ignored);
        });
        return p;
    }();
    return folder;
}

std::string_view Text(Bytes b) { return {reinterpret_cast<const char*>(b.data()), b.size()}; }

void WriteFile(const std::string& name, std::string_view text) {
    std::ofstream out(Scratch() / name, std::ios::binary | std::ios::trunc);
    out.write(text.data(), static_cast<std::streamsize>(text.size()));
}

void RemoveKeptAside(const std::string& name) {
    std::error_code ec;
    for (const auto& e : fs::directory_iterator(Scratch(), ec))
        if (e.path().filename().string().starts_with(name + ".bad")) fs::remove_all(e.path(), ec);
}

/// Writes the parts of `input` as the files `names` (missing parts as empty files).
template <size_t N>
void WriteFiles(Bytes input, const std::array<const char*, N>& names) {
    constexpr std::string_view SEPARATOR = "\n----\n";
    std::string_view rest = Text(input);
    for (size_t i = 0; i < N; ++i) {
        size_t at = i + 1 < N ? rest.find(SEPARATOR) : std::string_view::npos;
        WriteFile(names[i], rest.substr(0, at));
        rest = at == std::string_view::npos ? std::string_view() : rest.substr(at + SEPARATOR.size());
    }
}

void SavedDataFile(Bytes input) {
    using ORV::UvelToolkit::PersitantDataUtils;
    RemoveKeptAside("save.json");
    WriteFile("save.json", Text(input));
    SavedData first;
    if (!PersitantDataUtils::LoadData("save.json", first)) return;
    // A record that loads is written back as a text that loads to the same record.
    const std::string written = engine::WriteFields(first).dump();
    if (!PersitantDataUtils::SaveData("save.json", first)) std::abort();
    SavedData second;
    if (!PersitantDataUtils::LoadData("save.json", second)) std::abort();
    if (engine::WriteFields(second).dump() != written) std::abort();
}

void KeyValueStoreFile(Bytes input) {
    RemoveKeptAside("prefs.json");
    WriteFile("prefs.json", Text(input));
    engine::KeyValueStore store;
    for (const char* key : {"Orv_PelkonAdapter_Current_Cohort", "a", ""}) {
        (void)store.GetString(key);
        (void)store.GetInt(key);
        (void)store.GetFloat(key);
    }
    store.SetString("fuzz", "value");
    if (engine::KeyValueStore().GetString("fuzz") != "value") std::abort();
}

/// One definition asset; with `type`, an input that is a JSON object is given that "$type" so
/// the fuzzer spends its time inside that reader instead of looking for the type name.
void AssetFile(Bytes input, const char* type) {
    std::string typed;
    std::string_view text = Text(input);
    if (type) {
        engine::Json doc = engine::Json::parse(text, nullptr, false);
        if (doc.is_object()) {
            doc["$type"] = type;
            typed = doc.dump();
            text = typed;
        }
    }
    WriteFile("asset.json", text);
    engine::AssetDatabase database(Scratch());
    engine::AssetDatabase::SetMain(&database);  // clips decode their files from the main database
    (void)database.TryLoad<engine::Asset>("asset.json");
    engine::AssetDatabase::SetMain(nullptr);
}

/// a.json nesting b.json and c.json with overrides; a template that loads is copied.
void TemplateFiles(Bytes input) {
    WriteFiles(input, std::array{"a.json", "b.json", "c.json"});
    engine::AssetDatabase database(Scratch());
    auto loaded = database.TryLoadTemplate("a.json");
    if (loaded.value) (void)engine::CloneDetached(*loaded.value);
}

/// main.json and two templates it may nest, placed in a scene without systems.
void SceneFiles(Bytes input) {
    WriteFiles(input, std::array{"main.json", "a.json", "b.json"});
    engine::AssetDatabase database(Scratch());
    engine::AssetDatabase::SetMain(&database);
    {
        engine::Scene scene;
        (void)database.TryLoadScene("main.json", scene);
        scene.Clear();
    }
    engine::AssetDatabase::SetMain(nullptr);
}

void CheckSound(bool ok, const engine::DecodedSound& sound) {
    if (ok && (sound.channels < 1 || sound.channels > 2 || sound.sampleRate < 1 || sound.samples.empty() ||
               sound.samples.size() % static_cast<size_t>(sound.channels) != 0))
        std::abort();
}

/// The argument list, one argument per NUL-separated part.
void CommandLine(Bytes input) {
    std::vector<std::string> args{"tether-race"};
    std::string_view text = Text(input);
    while (!text.empty() && args.size() < 32) {
        size_t end = text.find('\0');
        args.emplace_back(text.substr(0, end));
        text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
    }
    std::vector<char*> argv;
    for (std::string& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    app::Options options;
    (void)app::ParseOptions(static_cast<int>(args.size()), argv.data(), options);
}

const Target TARGETS[] = {
    {"saved_data", SavedDataFile},
    {"key_value_store", KeyValueStoreFile},
    {"definition_asset", [](Bytes b) { AssetFile(b, nullptr); }},
    {"template", TemplateFiles},
    {"scene", SceneFiles},
    {"locale", [](Bytes b) { AssetFile(b, "LocaleDef"); }},
    {"animator_controller", [](Bytes b) { AssetFile(b, "AnimatorController"); }},
    {"mesh", [](Bytes b) { AssetFile(b, "Mesh"); }},
    {"mixer", [](Bytes b) { AssetFile(b, "AudioMixer"); }},
    {"wav", [](Bytes b) {
         engine::DecodedSound sound;
         std::string error;
         CheckSound(engine::DecodeWav(b, sound, error), sound);
     }},
    {"ogg", [](Bytes b) {
         engine::DecodedSound sound;
         std::string error;
         CheckSound(engine::DecodeOgg(b, sound, error), sound);
     }},
    {"command_line", CommandLine},
};

}  // namespace

std::span<const Target> Targets() { return TARGETS; }

const Target* FindTarget(std::string_view name) {
    for (const Target& t : TARGETS)
        if (t.name == name) return &t;
    return nullptr;
}

void Prepare() {
    engine::Log::SetLevel("off");  // nothing the loaders log matters here, and printing slows every run
    RegisterContentTypes();
    engine::Storage::SetDataFolder(Scratch().string());
}

}  // namespace fuzz
