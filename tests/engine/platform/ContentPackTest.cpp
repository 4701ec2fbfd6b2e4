// The search for the content pack: explicit folders first, then the build tree's marker, then the
// installed layout, and a message that names every place tried when nothing holds a pack.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/platform/ContentPack.h"
#include "support/TempFolder.h"

namespace fs = std::filesystem;
using engine::FindContentPack;
using engine::PackLocation;
using engine::PackSearch;

namespace {

// Files of the layout, relative to the test's folder. "pack:DIR" writes a pack (its proof file)
// into DIR; "file:PATH=TEXT" writes TEXT; "dir:DIR" makes an empty folder.
struct PackCase {
    // Also becomes the name of the generated test, so it must be unique and made of letters,
    // digits or underscores, as GoogleTest requires.
    const char* name;
    std::vector<std::string> layout;
    std::string option, environment;    // relative to the test's folder; empty: not given
    std::string programFolder;          // relative; "-": unknown
    std::string expected;               // the folder found, relative; empty: none
    std::vector<std::string> triedHas;  // pieces of the tried list, in order
};

// Most rows lay out more than one candidate, so that a search in the wrong order finds a real but
// wrong folder. An option or environment folder that does not exist ends the search with nothing
// found, even when a good pack is installed, while a marker whose target is gone lets the search
// go on to the shared folder.
const PackCase CASES[] = {
    {"OptionBeatsEverything", {"pack:opt", "pack:prefix/share/tether-race", "pack:env"}, "opt", "env", "prefix/bin", "opt", {}},
    {"OptionIsTakenEvenWithoutAPack", {"dir:opt", "pack:prefix/share/tether-race"}, "opt", "", "prefix/bin", "opt", {}},
    {"OptionThatIsNoFolderStopsTheSearch", {"pack:prefix/share/tether-race"}, "nowhere", "", "prefix/bin", "", {"--assets", "nowhere (not a folder)"}},
    {"EnvironmentBeatsTheProgramsFolder", {"pack:env", "pack:prefix/share/tether-race"}, "", "env", "prefix/bin", "env", {}},
    {"EnvironmentThatIsNoFolderStopsTheSearch", {"pack:prefix/share/tether-race"}, "", "gone", "prefix/bin", "", {"TR_ASSETS", "gone (not a folder)"}},
    {"AssetsBesideTheProgram", {"pack:portable/assets", "pack:portable/../share/tether-race"}, "", "", "portable", "portable/assets", {}},
    {"BuildTreeMarkerNamesTheSourcePack", {"pack:src/assets", "dir:build/app", "file:build/app/tether-race.pack=@/src/assets\n"}, "", "", "build/app", "src/assets", {}},
    {"MarkerMayBeRelativeToTheProgram", {"pack:src/assets", "file:build/app/tether-race.pack=  ../../src/assets  \r\n"}, "", "", "build/app", "src/assets", {}},
    {"MarkerBeatsTheSharedFolder", {"pack:src/assets", "pack:build/share/tether-race", "file:build/bin/tether-race.pack=@/src/assets"}, "", "", "build/bin", "src/assets", {}},
    {"MarkerOfAMovedTreeFallsThrough", {"pack:prefix/share/tether-race", "file:prefix/bin/tether-race.pack=@/moved/assets"}, "", "", "prefix/bin", "prefix/share/tether-race", {"moved/assets, named in"}},
    {"InstalledUnderThePrefix", {"pack:prefix/share/tether-race", "dir:prefix/bin"}, "", "", "prefix/bin", "prefix/share/tether-race", {}},
    {"StrayAssetsFolderIsPassedOver", {"dir:prefix/bin/assets", "pack:prefix/share/tether-race"}, "", "", "prefix/bin", "prefix/share/tether-race", {"bin/assets (no scenes/main.json)"}},
    {"NothingFoundNamesEveryPlaceInOrder", {"dir:prefix/bin", "dir:prefix/share/tether-race"}, "", "", "prefix/bin",  "",
     {"bin/assets (no such folder)", "tether-race.pack (no such file)", "prefix/share/tether-race (no scenes/main.json)"}},
    {"UnknownProgramFolder", {"pack:prefix/share/tether-race"}, "", "", "-", "", {"the program's folder"}},
};

// Turns one PackCase into real files and folders under a temporary folder, so the search runs
// against the file system and not against a model of it.
class ContentPackSearch : public ::testing::TestWithParam<PackCase> {
protected:
    tr::test::TempFolder folder{"tr-pack"};
    /// The test's folder in the text of a file: "@" stands for it.
    std::string Expand(std::string text) const {
        // Replaces the first "@" and no other. The marker text "@/src/assets" becomes the test
        // folder's absolute path followed by "/src/assets", which the table cannot spell out
        // because the folder is known only at run time.
        if (const size_t at = text.find('@'); at != std::string::npos) text.replace(at, 1, folder.path.string());
        return text;
    }
    void Lay(const std::vector<std::string>& layout) const {
        for (const std::string& item : layout) {
            // Splits at the first colon: "pack:opt" gives the kind "pack" and the rest "opt".
            const size_t colon = item.find(':');
            const std::string kind = item.substr(0, colon), rest = item.substr(colon + 1);
            if (kind == "pack") {
                // The proof file's mere content "{}" is enough for these tests; no real scene is
                // needed for a folder to count as a pack.
                folder.Write(rest + "/" + engine::PACK_PROOF, "{}");
            } else if (kind == "dir") {
                fs::create_directories(folder.path / rest);
            } else {
                // The first "=" ends the path, so the text after it may hold more of them, but a
                // path in the table must not.
                const size_t eq = rest.find('=');
                folder.Write(rest.substr(0, eq), Expand(rest.substr(eq + 1)));
            }
        }
    }
    // Empty must stay empty, because it means "not given". Joined to the test's folder it would
    // name that folder, which exists, and the search would take it as an explicit choice.
    std::string At(const std::string& relative) const { return relative.empty() ? "" : (folder.path / relative).string(); }
};

TEST_P(ContentPackSearch, FindsThePackWhereItShould) {
    const PackCase& c = GetParam();
    Lay(c.layout);
    PackSearch search;
    search.option = At(c.option);
    search.environment = At(c.environment);
    // For "-" the field keeps its default value, which is how the search is told that the
    // program's folder is unknown.
    if (c.programFolder != "-") search.programFolder = folder.path / c.programFolder;
    const PackLocation found = FindContentPack(search);

    // Joins the tried places into one text, so a single forward scan can check both the pieces and
    // their order across entries.
    std::string tried;
    for (const std::string& t : found.tried) tried += t + "\n";
    if (c.expected.empty()) {
        EXPECT_FALSE(found.found) << found.folder;
    } else {
        ASSERT_TRUE(found.found) << tried;
        // Compares what the paths lead to on disk and not their spelling. A marker with
        // "../../src/assets" may therefore give a path that still has the dots in it and match
        // "src/assets".
        EXPECT_TRUE(fs::equivalent(found.folder, folder.path / c.expected)) << found.folder;
    }
    // Each search starts after the end of the previous match. For the case where nothing is found,
    // "tether-race.pack (no such file)" must come after "bin/assets (no such folder)"; in the
    // other order it would count as missing.
    size_t from = 0;
    for (const std::string& piece : c.triedHas) {
        const size_t at = tried.find(piece, from);
        ASSERT_NE(at, std::string::npos) << "\"" << piece << "\" missing, or out of order, in:\n" << tried;
        from = at + piece.size();
    }
    // The failure message must quote the first place tried and mention the option that gets round
    // the search. Reading front() relies on a failed search having listed at least one place.
    if (!found.found) {
        const std::string message = engine::DescribeMissingPack(found);
        EXPECT_NE(message.find(found.tried.front()), std::string::npos) << message;
        EXPECT_NE(message.find("--assets DIR"), std::string::npos) << message;
    }
}

// Without the naming function the tests would be numbered by their position in the table, and a
// failure would not tell which layout broke.
INSTANTIATE_TEST_SUITE_P(Layouts, ContentPackSearch, ::testing::ValuesIn(CASES),
                         [](const ::testing::TestParamInfo<PackCase>& param) { return std::string(param.param.name); });

}  // namespace
