// tether-race: the game's program. Plays in a window, or runs headless for tests, simulation,
// screenshots and the designers' tools (see --help).
#include <cstdio>
#include <cstdlib>
#include <iostream>

#include "Toolkit/PauseController.h"
#include "Toolkit/RandomGenerator.h"
#include "Toolkit/VersionData.h"
#include "app/Options.h"
#include "app/Runtime.h"
#include "app/Signals.h"
#include "engine/assets/AssetDatabase.h"
#include "engine/core/Log.h"
#include "engine/platform/ContentPack.h"
#include "engine/platform/KeyValueStore.h"
#include "engine/platform/Language.h"
#include "engine/platform/Storage.h"
#include "game/Registration.h"
#include "tools/Gallery.h"
#include "tools/Validate.h"


// Runs the program as one ordered sequence in which later stages rely on earlier ones: options,
// process-wide settings, content types, content pack, then a single job. Version, validation and
// gallery runs return as soon as their job is done. Otherwise control falls through to play, which
// opens the log file, installs the stop signals, runs the Runtime and then saves. The codes set
// here are 2 for an unknown language and 1 for a missing pack, a missing version record or a
// failed start.
int main(int argc, char** argv) {
    app::Options options;
    // The test is whether a value is present, so a code of 0 ends the program here just as an
    // error code does.
    if (auto exit = app::ParseOptions(argc, argv, options)) return *exit;
    for (const std::string& note : options.notes) std::fprintf(stderr, "tether-race: %s\n", note.c_str());

    engine::Log::SetLevel(options.logLevel);
    if (!options.dataDir.empty()) engine::Storage::SetDataFolder(options.dataDir);
    if (!options.lang.empty()) {
        engine::Language lang = engine::ParseLanguage(options.lang);
        if (lang == engine::Language::UNKNOWN) {
            std::fprintf(stderr, "tether-race: unknown language \"%s\" (try en, fr, de...)\n", options.lang.c_str());
            return 2;
        }
        engine::SetSystemLanguageOverride(lang);
    }

    if (options.seed) ORV::UvelToolkit::RandomGenerator::SeedClockSource(*options.seed);
    ORV::UvelToolkit::PauseController::RunningInEditor() = options.dev;
    RegisterContentTypes();
    engine::PackSearch search;
    search.option = options.assetsDir;
    if (const char* env = std::getenv(engine::PACK_ENVIRONMENT)) search.environment = env;
    search.programFolder = engine::ProgramFolder();
    const engine::PackLocation pack = engine::FindContentPack(search);
    if (!pack.found) {
        std::fprintf(stderr, "tether-race: %s\n", engine::DescribeMissingPack(pack).c_str());
        return 1;
    }
    engine::AssetDatabase database(pack.folder);
    engine::AssetDatabase::SetMain(&database);
    // Declared after database and therefore destroyed before it: on every return below, the main
    // pointer is cleared while the database still exists.
    struct ResetMain {
        ~ResetMain() { engine::AssetDatabase::SetMain(nullptr); }
    } resetMain;

    if (options.version) {
        const auto* version = ORV::UvelToolkit::VersionUtils::GetVersionData();
        if (!version) {
            std::fprintf(stderr, "tether-race: no version record in %s\n", database.Root().string().c_str());
            return 1;
        }
        std::printf("%s\n", version->GetVersionLongName().c_str());
        return 0;
    }
    if (options.validate) return tools::RunValidate(database, std::cout);
    if (!options.galleryDir.empty()) {
        tools::GalleryOptions gallery;
        gallery.width = options.width;
        gallery.height = options.height;
        // Without a seed option the gallery keeps its own default, whereas width and height are
        // copied in every case.
        if (options.seed) gallery.seed = *options.seed;
        return tools::RunGallery(database, options.galleryDir, std::cout, gallery);
    }

    std::string reason;
    if (engine::Storage::EnsureDataFolder(&reason)) engine::Log::AddFile(engine::Storage::FullPath("log.txt"));
    else engine::Log::Warning("No data folder ({}); progress will not be kept", reason);

    // Negative counts mean that no limit was given, so --frames 0 already suppresses this note.
    if (options.headless && options.frames < 0 && options.levels < 0 && options.screenshot.empty())
        std::fprintf(stderr, "tether-race: playing headless until stopped: Ctrl+C or SIGTERM ends it (--frames N stops after N frames)\n");
    // Only play is stopped gently: the tools hold nothing that a signal could lose.
    app::InstallStopSignals();
    int code = 1;
    {
        // The inner block ends the Runtime's life before the save below, so any value stored
        // during its teardown is still written.
        app::Runtime runtime(options);
        if (runtime.Start("scenes/main.json")) code = runtime.Run();
    }
    // Values changed since the last write reach the disk before the exit, whatever ended the run.
    engine::KeyValueStore::Shared().Save();
    // The signal affects only the log here: code still holds what Run returned, or 1 if Start
    // failed.
    if (app::StopRequested()) engine::Log::Info("Stopped by signal {}", app::StopSignal());
    engine::Log::Flush();
    return code;
}
