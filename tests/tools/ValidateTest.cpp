// The pack validates clean, and each kind of broken content is reported with its file and the
// JSON pointer of the value at fault. Broken cases are made on a copy of the real pack, one
// change per case.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "ToolsTestSupport.h"
#include "engine/assets/AssetDatabase.h"
#include "engine/core/Json.h"
#include "game/Registration.h"
#include "support/TempFolder.h"
#include "tools/Validate.h"

namespace {

namespace fs = std::filesystem;
using engine::Json;

// Puts one problem on a line with its severity first, so a failed expectation prints the whole
// list. An empty list gives an empty text.
std::string Describe(const std::vector<engine::AssetProblem>& problems) {
    std::string text;
    for (const auto& p : problems) text += (p.IsError() ? "error: " : "warning: ") + p.ToString() + "\n";
    return text;
}

// Checks the real pack by two routes: the list that ValidatePack returns, and the exit code and
// printed summary of RunValidate.
TEST(Validate, ThePackIsClean) {
    // Each test in this file makes this call itself, so any one of them can run alone under a test
    // filter. The call is therefore repeated within one process.
    RegisterContentTypes();
    engine::AssetDatabase db(toolstest::AssetsRoot());
    const auto problems = tools::ValidatePack(db);
    // Warnings count too: an unknown member is a designer's typo.
    EXPECT_TRUE(problems.empty()) << Describe(problems);
    std::ostringstream out;
    // With a database of its own, this run starts from the files and not from anything the first
    // run loaded into db.
    engine::AssetDatabase again(toolstest::AssetsRoot());
    EXPECT_EQ(tools::RunValidate(again, out), 0) << out.str();
    EXPECT_NE(out.str().find("validate: 0 error(s), 0 warning(s)"), std::string::npos) << out.str();
}

/// A copy of the pack in a temporary folder, removed afterwards.
class PackCopy {
public:
    // The folder member is already built when this body runs, so the target exists and is empty.
    // The pack's contents land directly under root, and "props/socket.json" names the same file in
    // the copy as in the pack.
    PackCopy() { fs::copy(toolstest::AssetsRoot(), root, fs::copy_options::recursive); }

    /// Applies `edit` to the JSON of `file` at the pointer `at` (the value there is replaced).
    void Set(const std::string& file, const std::string& at, const Json& value) {
        Json doc = Read(file);
        // A member missing at the end of the pointer is created, not refused. A mistyped name
        // therefore adds a stray value without failing here, and shows up later as a case whose
        // expected error is not found.
        doc[Json::json_pointer(at)] = value;
        Write(file, doc);
    }
    // Serves the changes that one pointer and one value cannot express: erasing, appending, or
    // searching the children first. The file is read and written back within the call, so several
    // edits of one file add up.
    void Edit(const std::string& file, const std::function<void(Json&)>& edit) {
        Json doc = Read(file);
        edit(doc);
        Write(file, doc);
    }
    // Must stay declared before root, which refers to its path. The copy on disk lasts as long as
    // this object, so a database reading from it belongs after it in the same scope.
    tr::test::TempFolder folder{"tr-validate"};
    const fs::path& root = folder.path;

private:
    // TempFolder gives an empty text for a file that does not exist, and parsing an empty text
    // throws. A wrong file name in a case thus ends the test instead of writing a new file into
    // the copy.
    Json Read(const std::string& file) { return Json::parse(folder.Read(file)); }
    void Write(const std::string& file, const Json& doc) { folder.Write(file, doc.dump(1)); }
};

/// The JSON pointer of the child of a template's root that has `id`, in the real pack: the
/// cases below find the objects they break by id, not by their place among the children.
std::string ChildWithId(const std::string& file, const std::string& id) {
    // Reads the real pack because no copy exists yet. The pointer holds in every copy too, as each
    // one starts out identical.
    std::ifstream in(toolstest::AssetsRoot() / file);
    const Json doc = Json::parse(in);
    const Json& children = doc["root"]["children"];
    // The pointer uses the child's place counted from zero: a match on the third child gives
    // "/root/children/2". Children without an id compare as an empty one and are passed over.
    for (size_t i = 0; i < children.size(); ++i)
        if (children[i].value("id", "") == id) return "/root/children/" + std::to_string(i);
    // This records the failure without leaving the function, so a value still has to be returned.
    // Its last part is not a number and so cannot address an element of the children array.
    ADD_FAILURE() << file << " has no child with id " << id;
    return "/root/children/none";
}

// One row of the table below. The change goes into a fresh copy, and a single reported error must
// then match the file, the pointer and the message part together.
struct BrokenCase {
    const char* what;
    // A std::function and not a plain function pointer, because some rows capture the pointers
    // looked up at the start of the test.
    std::function<void(PackCopy&)> breakIt;
    // The file the error is reported in, compared exactly. It can differ from the file edited:
    // taking the walker out of props/racer_player.json is reported in defs/core.json, at the
    // prefab that uses it.
    const char* file;
    // Looked for anywhere in the reported pointer, so a row can leave out the part that depends on
    // a child's place, as "/overrides/components/DoorTrigger/doors/0" does.
    std::string pointer;
    // Also a partial match: enough of the message to tell this problem from another one at the
    // same place.
    const char* messagePart;
};

TEST(Validate, EachBrokenCopyReportsItsProblemWithFileAndPointer) {
    RegisterContentTypes();
    // These four are looked up once, before any copy is made. The rows capture them by reference,
    // so they have to live as long as the table.
    const std::string meadowDeco = ChildWithId("sections/meadow.json", "DecoLeftPos");
    const std::string orchardDeco = ChildWithId("sections/orchard.json", "DecoRightPos");
    const std::string quarryDeco = ChildWithId("sections/quarry.json", "DecoLeftPos");
    const std::string riverbankTo2 = ChildWithId("sections/riverbank.json", "pT2");
    const BrokenCase cases[] = {
        {"socket colour not defined",
         [](PackCopy& p) { p.Set("props/socket.json", "/root/children/0/components/1/color", "red"); },
         "props/socket.json", "/root/children/0/components/1/color", "\"red\" is not defined"},
        {"player's racer template without a Player",
         [](PackCopy& p) { p.Set("defs/core.json", "/player/prefab", "props/rock.json"); },
         "defs/core.json", "/player/prefab", "has no Player on its root"},
        {"opponents' racer template without an AI",
         [](PackCopy& p) { p.Set("defs/core.json", "/ai/prefab", "props/racer_player.json"); },
         "defs/core.json", "/ai/prefab", "has no AI on its root"},
        {"racer without a Walker",
         [](PackCopy& p) { p.Edit("props/racer_player.json", [](Json& d) { d["root"]["components"][5].erase("walker"); }); },
         "defs/core.json", "/player/prefab", "has no Walker"},
        {"racer without a cable template",
         [](PackCopy& p) { p.Edit("props/racer_ai.json", [](Json& d) { d["root"]["components"][5].erase("ropePrefab"); }); },
         "defs/core.json", "/ai/prefab", "has no cable template"},
        {"socket of a step outside every transition",
         [](PackCopy& p) { p.Set("parts/start_row.json", "/root/children/4/overrides/components/NewAnchorTrigger/eliminationStep", 5); },
         "parts/start_row.json", "/root/children/4/overrides/components/NewAnchorTrigger/eliminationStep", "no transition lists it"},
        {"door socket colour list names an unknown colour",
         [](PackCopy& p) { p.Set("props/door_socket.json", "/root/children/0/components/1/colors/2", "Purple"); },
         "props/door_socket.json", "/root/children/0/components/1/colors/2", "\"Purple\" is not defined"},
        {"start marker colour",
         [](PackCopy& p) { p.Set("props/start_marker.json", "/root/children/0/components/1/color", "pink"); },
         "props/start_marker.json", "/root/children/0/components/1/color", "\"pink\""},
        {"pickup colour piece without a colour keeps the default, which must be defined",
         [](PackCopy& p) {
             // The edited file is not the one at fault afterwards: the expected error lies in the
             // door socket, whose colour list still names the erased colour.
             p.Edit("defs/core.json", [](Json& d) { d["ropeColors"].erase(0); d["playerColor"] = "orange"; });
         },
         "props/door_socket.json", "/root/children/0/components/1/colors/0", "\"green\" is not defined"},
        {"player colour not defined",
         [](PackCopy& p) { p.Set("defs/core.json", "/playerColor", "gold"); },
         "defs/core.json", "/playerColor", "\"gold\""},
        {"colour without its anchor material",
         [](PackCopy& p) { p.Set("defs/core.json", "/ropeColors/2/AnchorMat", nullptr); },
         "defs/core.json", "/ropeColors/2/AnchorMat", "has no AnchorMat"},
        {"difficulty drawn that no section has",
         [](PackCopy& p) { p.Set("defs/progression.json", "/levels/2/randomDiffPoolAlt/1/element", 7); },
         "defs/progression.json", "/levels/2/randomDiffPoolAlt/1/element", "difficulty 7"},
        {"progression without levels",
         [](PackCopy& p) { p.Set("defs/progression.json", "/levels", Json::array()); },
         "defs/progression.json", "/levels", "no levels"},
        {"level with an empty section pool",
         [](PackCopy& p) { p.Set("defs/progression.json", "/levels/1/randomDiffPool", Json::array()); },
         "defs/progression.json", "/levels/1/randomDiffPool", "section pool is empty"},
        {"progression with no sections",
         [](PackCopy& p) { p.Set("defs/progression.json", "/sections", Json::array()); },
         "defs/progression.json", "/sections", "section pool is empty"},
        {"win part without a WinMarker",
         [](PackCopy& p) { p.Edit("parts/win_volume.json", [](Json& d) { d["root"]["children"].erase(0); }); },
         "sections/meadow.json", "/root/children/0/components/0/elligibleWin/1", "no active WinMarker"},
        {"start part with three markers",
         [](PackCopy& p) { p.Set("parts/start_wedge.json", "/root/children/3/overrides/active", false); },
         "sections/quarry.json", "/root/children/0/components/0/elligibleStarts/1", "has 3 active StartMarkers"},
        {"transition to three with two sockets",
         [](PackCopy& p) { p.Edit("parts/to3_line.json", [](Json& d) { d["root"]["components"][0]["anchors"].erase(2); }); },
         "sections/summit.json", "/root/children/0/components/0/elligibleTransitionsTo3/0", "lists 2 sockets; it needs 3"},
        {"transition to two listed among the transitions to three",
         [](PackCopy& p) { p.Set("sections/orchard.json", "/root/children/0/components/0/elligibleTransitionsTo3/1", "parts/to2_gate.json"); },
         "sections/orchard.json", "/root/children/0/components/0/elligibleTransitionsTo3/1", "it needs 3"},
        {"section without ground on the navigation layers",
         [](PackCopy& p) {
             // The ground object and its collider stay where they are and only the layer changes,
             // so the case covers the choice of layers and not a missing object.
             p.Edit("sections/riverbank.json", [](Json& d) {
                 for (Json& c : d["root"]["children"])
                     if (c["name"] == "Ground") c["layer"] = "Decoration";
             });
         },
         "sections/riverbank.json", "/root", "no ground collider"},
        {"empty candidate list",
         [](PackCopy& p) { p.Set("sections/roadworks.json", "/root/children/0/components/0/elligibleStarts", Json::array()); },
         "sections/roadworks.json", "/root/children/0/components/0/elligibleStarts", "elligibleStarts is empty"},
        {"door socket listing an empty door",
         [](PackCopy& p) {
             // The list keeps one entry, which is null, so the error is expected at index 0 of
             // doors and not at the list itself.
             p.Edit("parts/to3_gate.json", [](Json& d) {
                 for (Json& c : d["root"]["children"])
                     if (c.contains("overrides") && c["overrides"].value("name", "") == "DoorSocket")
                         c["overrides"]["components"]["DoorTrigger"]["doors"] = Json::array({nullptr});
             });
         },
         "parts/to3_gate.json", "/overrides/components/DoorTrigger/doors/0", "empty door"},
        {"A/B feature modifier naming a misspelt cohort",
         [](PackCopy& p) { p.Set("defs/ab_features.json", "/features/1/modifierCohort/0/cohort", "Interstitials_of"); },
         "defs/ab_features.json", "/features/1/modifierCohort/0/cohort", "names the cohort \"Interstitials_of\""},
        {"A/B cohort renamed under the features that name it",
         [](PackCopy& p) { p.Set("defs/ab_cohorts.json", "/cohorts/1", "NoGauge"); },
         "defs/ab_features.json", "/features/5/modifierCohort/0/cohort", "(Control, Interstitials_Off, NoGauge)"},
        {"A/B cohort listed twice",
         [](PackCopy& p) { p.Set("defs/ab_cohorts.json", "/cohorts/1", "Interstitials_Off"); },
         "defs/ab_cohorts.json", "/cohorts/1", "listed twice"},
        {"A/B cohorts listing the control cohort",
         [](PackCopy& p) { p.Set("defs/ab_cohorts.json", "/cohorts/0", "Control"); },
         "defs/ab_cohorts.json", "/cohorts/0", "control cohort"},
        {"unresolved reference",
         [](PackCopy& p) { p.Set("sections/meadow.json", "/root/children/0/components/0/elligibleWin/0", "parts/nowhere.json"); },
         "sections/meadow.json", "/root/children/0/components/0/elligibleWin/0", ""},
        // Numbers and links that load but make no sense.
        {"a grid of 70000 x 70000 positions",
         [&](PackCopy& p) {
             // Both sides are over the limit of 10000, and the expected error names xCount alone.
             // Their product would be 4,900,000,000, more than 32 bits can hold.
             p.Set("sections/meadow.json", meadowDeco + "/children/0/components/0/xCount", 70000);
             p.Set("sections/meadow.json", meadowDeco + "/children/0/components/0/zCount", 70000);
         },
         "sections/meadow.json", meadowDeco + "/children/0/components/0/xCount",
         "a count of positions of 70000 makes no sense here: expected 0 to 10000"},
        {"a grid whose sides pass but whose product does not",
         [&](PackCopy& p) {
             // Each side of 200 is within 0 to 10000, but 200 x 200 is 40000. Neither count is
             // wrong by itself, so the error is expected at the component and not at xCount or
             // zCount.
             p.Set("sections/orchard.json", orchardDeco + "/children/0/components/0/xCount", 200);
             p.Set("sections/orchard.json", orchardDeco + "/children/0/components/0/zCount", 200);
         },
         "sections/orchard.json", orchardDeco + "/children/0/components/0", "a grid of 200 x 200 = 40000 positions"},
        {"a position generator whose source leads back to itself",
         [&](PackCopy& p) { p.Set("sections/quarry.json", quarryDeco + "/components/1/source", "#DecoLeftPos"); },
         "sections/quarry.json", quarryDeco + "/components/1/source", "leads back to itself (DecoLeft -> DecoLeft)"},
        {"a transition listing the same socket twice",
         [](PackCopy& p) {
             // Overwriting the third entry keeps the list at three sockets, so the count check has
             // nothing to report. The case that erases the entry covers a list that is too short.
             p.Edit("parts/to3_line.json", [](Json& d) { d["root"]["components"][0]["anchors"][2] = d["root"]["components"][0]["anchors"][0]; });
         },
         "parts/to3_line.json", "/root/components/0/anchors/2", "is listed again (first at /anchors/0)"},
        {"the transition to two placed before the transition to three",
         [&](PackCopy& p) { p.Set("sections/riverbank.json", riverbankTo2 + "/position/2", 20); },
         "sections/riverbank.json", "/root/children/0/components/0/positionTransitionTo2", "is not after positionTransitionTo3"},
        {"a negative cable length",
         [](PackCopy& p) { p.Set("props/socket.json", "/root/components/2/lengthNewAnchor", -5); },
         "props/socket.json", "/root/components/2/lengthNewAnchor", "the cable length a socket grants of -5 makes no sense"},
        {"a huge length added by a pickup",
         [](PackCopy& p) { p.Set("props/pickup.json", "/root/components/1/lengthToAdd", 1e9); },
         "props/pickup.json", "/root/components/1/lengthToAdd", "the cable length a pickup adds of 1000000000"},
        {"a negative weight in a difficulty pool",
         [](PackCopy& p) { p.Set("defs/progression.json", "/levels/0/randomDiffPool/0/weight", -3); },
         "defs/progression.json", "/levels/0/randomDiffPool/0/weight", "a weight of -3"},
        {"a huge radius",
         [](PackCopy& p) { p.Set("props/door_socket.json", "/root/components/0/radius", 1e7); },
         "props/door_socket.json", "/root/components/0/radius", "a radius of 10000000"},
        {"a negative difficulty",
         [](PackCopy& p) { p.Set("sections/summit.json", "/root/components/0/difficulty", -1); },
         "sections/summit.json", "/root/components/0/difficulty", "a difficulty of -1"},
        {"a length overridden out of range in a nesting file",
         [](PackCopy& p) {
             // Only the overrides in the nesting file change, not the socket's own template, so
             // the error has to point here. Every nested child gets the 5000, and an error on any
             // one of them satisfies the row.
             p.Edit("parts/to3_line.json", [](Json& d) {
                 for (Json& c : d["root"]["children"])
                     if (c.contains("$template")) c["overrides"]["components"]["NewAnchorTrigger"]["lengthNewAnchor"] = 5000;
             });
         },
         "parts/to3_line.json", "/overrides/components/NewAnchorTrigger/lengthNewAnchor", "expected 0.01 to 1000"},
    };
    // Each case gets its own copy of the whole pack, so no change carries over into the next one.
    // The cost is a full copy of the folder per row.
    for (const BrokenCase& k : cases) {
        SCOPED_TRACE(k.what);
        PackCopy copy;
        k.breakIt(copy);
        // Created after the change has been written, so whatever the database reads is already the
        // broken content.
        engine::AssetDatabase db(copy.root);
        const auto problems = tools::ValidatePack(db);
        // Other errors beside the expected one are tolerated, because one change can upset several
        // files. What counts is that one error, not a mere warning, meets all three conditions.
        bool found = false;
        for (const auto& p : problems)
            found = found || (p.IsError() && p.where.file == k.file &&
                              p.where.pointer.find(k.pointer) != std::string::npos &&
                              p.where.message.find(k.messagePart) != std::string::npos);
        // An expectation and not an assertion, so a failing row does not keep the remaining ones
        // from running.
        EXPECT_TRUE(found) << "expected an error in " << k.file << " at " << k.pointer << " saying '" << k.messagePart
                           << "'; got:\n" << Describe(problems);
        std::ostringstream out;
        engine::AssetDatabase again(copy.root);
        // The exit code must be 1 for every row, whatever kind of error it causes. The clean pack
        // gives 0.
        EXPECT_EQ(tools::RunValidate(again, out), 1);
    }
}

TEST(Validate, FeatureIdsTheGameNeverChecksAreWarnedAbout) {
    RegisterContentTypes();
    PackCopy copy;
    copy.Set("defs/ab_features.json", "/features/0/id", "Ads_banner");
    // A valid id, but another entry of the list already holds it. This reaches the duplicate
    // warning, while the change above reaches the one for an unknown id.
    copy.Set("defs/ab_features.json", "/features/3/id", "Ads_Rewarded");
    engine::AssetDatabase db(copy.root);
    const auto problems = tools::ValidatePack(db);
    std::vector<std::string> warnings;
    // Pointer and message are joined so that a single search below checks both. Errors are left
    // out here and appear only in the text of a failed count.
    for (const auto& p : problems)
        if (!p.IsError()) warnings.push_back(p.where.pointer + ": " + p.where.message);
    // Exactly two: the ids overwritten above are gone from the list, and their absence must bring
    // no warning of its own. The checks below also rely on the order, entry 0 before entry 3.
    ASSERT_EQ(warnings.size(), 2u) << Describe(problems);
    EXPECT_NE(warnings[0].find("/features/0/id: feature id \"Ads_banner\" is not one the game checks"), std::string::npos) << warnings[0];
    EXPECT_NE(warnings[1].find("/features/3/id: feature \"Ads_Rewarded\" is listed twice"), std::string::npos) << warnings[1];
}

// One broken prop is reported once, with its cause first, instead of once more inside the
// message of every part, section and definition that uses it; nothing only repeats it.
TEST(Validate, ABrokenTemplateIsReportedOnceWithTheFilesThatFailBecauseOfIt) {
    RegisterContentTypes();
    PackCopy copy;
    // Appended after the socket's three components, so it sits at index 3, which the first
    // expected line names. Giving the socket another component would shift that index.
    copy.Edit("props/socket.json", [](Json& d) { d["root"]["components"].push_back({{"$type", "NoSuchComponent"}}); });
    engine::AssetDatabase db(copy.root);
    std::ostringstream out;
    EXPECT_EQ(tools::RunValidate(db, out), 1);
    const std::string text = out.str();
    std::istringstream lines(text);
    std::vector<std::string> all;
    for (std::string line; std::getline(lines, line);) all.push_back(line);
    // Three lines in all: the cause, the files that fail because of it, and the summary. This has
    // to stop the test on a mismatch, since the lines are indexed below.
    ASSERT_EQ(all.size(), 3u) << text;
    EXPECT_EQ(all[0], "error: props/socket.json at /root/components/3/$type: unknown component type \"NoSuchComponent\"");
    // The files that use the socket, through parts and sections up to the game definition.
    ASSERT_EQ(all[1].rfind("  so ", 0), 0u) << all[1];
    // A line starting "  so 12 more" gives 12. Without a number there the result is 0, and the
    // next check fails.
    const int failing = std::atoi(all[1].c_str() + 5);
    // A lower bound, so adding parts or sections that use the socket does not break the test.
    EXPECT_GE(failing, 10) << all[1];
    // These three names must open the list and follow each other directly. A new failing file
    // listed between them changes this expectation.
    EXPECT_NE(all[1].find(" more file(s) fail to load: defs/core.json defs/progression.json parts/start_row.json"), std::string::npos)
        << all[1];
    EXPECT_NE(all[1].find(" sections/meadow.json"), std::string::npos) << all[1];
    // The count in the summary must agree with the one read from the line before, whatever its
    // value.
    EXPECT_EQ(all[2], "validate: 1 error(s), 0 warning(s), " + std::to_string(failing) + " file(s) failing because of them");
    // The list of failing files is matched only in part above, so these two searches cover the
    // rest of the output for complaints that merely follow from the broken socket.
    EXPECT_EQ(text.find("colour names were not checked"), std::string::npos);
    EXPECT_EQ(text.find("no object with id"), std::string::npos);
}

// A spawner given an unbounded generator spawns nothing: worth a warning, not an error.
TEST(Validate, ASpawnerOnAnUnboundedGeneratorIsWarnedAbout) {
    RegisterContentTypes();
    PackCopy copy;
    const std::string deco = ChildWithId("sections/meadow.json", "DecoLeftPos");
    // Replaces the component as a whole, so no counts of the former grid stay behind to bring
    // warnings of their own.
    copy.Set("sections/meadow.json", deco + "/children/0/components/0", Json{{"$type", "PositionsSpiral"}});
    engine::AssetDatabase db(copy.root);
    const auto problems = tools::ValidatePack(db);
    // Stricter than the broken cases: nothing may be reported beside this one problem. The checks
    // below need the element to exist.
    ASSERT_EQ(problems.size(), 1u) << Describe(problems);
    EXPECT_FALSE(problems[0].IsError());
    // The warning belongs to the spawner's reference to its positions, on the parent object, and
    // not to the generator replaced in the child.
    EXPECT_EQ(problems[0].where.pointer, deco + "/components/0/positions");
    EXPECT_NE(problems[0].where.message.find("is unbounded: it spawns nothing"), std::string::npos);
}

}  // namespace
