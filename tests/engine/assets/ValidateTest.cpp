// ValidateAll: every file of the folder checked by its "$type", every problem listed.
#include "AssetTestSupport.h"

namespace assets_test {
namespace {

using ValidateTest = AssetFolderTest;

// The files are written out of order on purpose, since the expected list is sorted by path. Files
// that add no line matter as much: defs/good.json is correct, notes/plain.json has no "$type", and
// readme.txt is not a .json file. layers.json has no "$type" either, yet its entries are checked.
TEST_F(ValidateTest, ListsEveryProblemOfEveryFileInPathOrder) {
    Write("layers.json", R"({"layers": ["Default", 3]})");
    Write("defs/good.json", R"({"$type": "OtherDef", "value": 1})");
    Write("defs/typo.json", R"({"$type": "OtherDef", "valeu": 1})");
    Write("defs/bad.json", R"({"$type": "OtherDef", "value": "x"})");
    Write("templates/t.json", R"({"$type": "Template", "root": {"name": "T", "components": [{"$type": "Nope"}]}})");
    // No object in this scene carries an id "b", so the reference "#b" has nothing to resolve to.
    Write("scenes/main.json", R"({"$type": "Scene", "objects": [{"name": "A", "components": [{"$type": "Probe", "target": "#b"}]}]})");
    Write("notes/plain.json", R"({"anything": true})");
    Write("readme.txt", "not json");
    Write("broken.json", "{");
    std::vector<AssetProblem> problems = db->ValidateAll();
    std::vector<std::string> lines;
    // Only level, file and pointer are compared, so message wording can change freely. A file that
    // does not parse has an empty pointer, which leaves the trailing space after broken.json.
    for (const AssetProblem& p : problems)
        lines.push_back(std::string(p.IsError() ? "E " : "W ") + p.where.file + " " + p.where.pointer);
    EXPECT_EQ(lines, (std::vector<std::string>{
                         "E broken.json ",
                         "E defs/bad.json /value",
                         "W defs/typo.json /valeu",
                         "E layers.json /layers/1",
                         "E scenes/main.json /objects/0/components/0/target",
                         "E templates/t.json /root/components/0/$type",
                     })) << Join(problems);
}

// Mesh and Sound are both types without a loader here. The check added for Mesh is enough to make
// that type known, while Sound, with no check, is still reported as unknown.
TEST_F(ValidateTest, RegisteredChecksRunOnLoadedFilesAndCanOwnAType) {
    Write("defs/a.json", R"({"$type": "OtherDef", "value": 11})");
    Write("t.json", R"({"$type": "Template", "root": {"name": "T", "children": [{"name": "C"}]}})");
    Write("s.json", R"({"$type": "Scene", "objects": [{"name": "X"}, {"name": "Y"}]})");
    Write("mesh.json", R"({"$type": "Mesh", "shape": "cube"})");
    Write("sound.json", R"({"$type": "Sound"})");
    db->AddCheck("OtherDef", [](const CheckedFile& f, std::vector<AssetProblem>& out) {
        auto* def = dynamic_cast<const OtherDef*>(f.asset);
        // The cast gives null for an asset of another class, so it is tested before value is read;
        // 11 is just over the limit.
        if (def && def->value > 10) out.push_back({ProblemLevel::WARNING, {f.path, "/value", "more than 10"}});
    });
    db->AddCheck("Template", [](const CheckedFile& f, std::vector<AssetProblem>& out) {
        if (f.templateRoot && f.templateRoot->ChildCount() == 1) out.push_back({ProblemLevel::ERROR, {f.path, "/root", "one child"}});
    });
    db->AddCheck("Scene", [](const CheckedFile& f, std::vector<AssetProblem>& out) {
        out.push_back({ProblemLevel::WARNING, {f.path, "", std::to_string(f.sceneObjects.size()) + " objects"}});
    });
    // A type owned only by a check has no loaded asset to inspect, so this one reads the raw JSON
    // document.
    db->AddCheck("Mesh", [](const CheckedFile& f, std::vector<AssetProblem>& out) {
        if ((*f.document)["shape"] != "sphere") out.push_back({ProblemLevel::ERROR, {f.path, "/shape", "not a sphere"}});
    });
    std::vector<AssetProblem> problems = db->ValidateAll();
    std::vector<std::string> lines;
    for (const AssetProblem& p : problems) lines.push_back(p.where.file + " " + p.where.message);
    EXPECT_EQ(lines, (std::vector<std::string>{
                         "defs/a.json more than 10",
                         "mesh.json not a sphere",
                         "s.json 2 objects",
                         "sound.json unknown asset type \"Sound\"",
                         "t.json one child",
                     })) << Join(problems);
}

TEST_F(ValidateTest, MissingFolderIsOneError) {
    AssetDatabase missing(folder / "nowhere");
    std::vector<AssetProblem> problems = missing.ValidateAll();
    // This has to be an ASSERT, because the next line indexes the first problem.
    ASSERT_EQ(problems.size(), 1u);
    EXPECT_TRUE(problems[0].IsError());
}

}  // namespace
}  // namespace assets_test
