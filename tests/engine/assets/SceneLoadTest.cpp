// Scene files placed in a running scene: everything wired before any creation hook runs.
#include "AssetTestSupport.h"

#include "engine/core/Log.h"

namespace assets_test {
namespace {

using SceneLoadTest = AssetFolderTest;

TEST_F(SceneLoadTest, PlacesTopLevelObjectsInOrderAndRunsHooksAfterWiring) {
    Write("part.json", R"({"$type": "Template", "root": {"name": "Part", "components": [{"$type": "Marker", "value": 1}]}})");
    // First refers to "#second" and "#part", which stand later in the file, so references can be
    // resolved only after all objects have been built.
    Write("main.json", R"({"$type": "Scene", "objects": [
        {"name": "First", "id": "first", "components": [{"$type": "Probe", "buddy": "#second", "marker": "#part"}]},
        {"name": "Second", "id": "second", "components": [{"$type": "Probe", "buddy": "#first"}],
         "children": [{"name": "Child", "components": [{"$type": "Probe", "buddy": "#first"}]}]},
        {"$template": "part.json", "id": "part", "overrides": {"name": "PartCopy", "components": {"Marker": {"value": 5}}}},
        {"name": "Off", "active": false, "components": [{"$type": "Probe", "buddy": "#first"}]}
    ]})");
    Scene scene;
    // Takes root index 0. The four objects of the file therefore land at 1 to 4, and the root
    // count is 5.
    scene.CreateObject("AlreadyThere");
    std::vector<std::string> order;
    Probe::createLog = &order;
    std::vector<SceneObject*> placed;
    auto r = db->TryLoadScene("main.json", scene, &placed);
    // Cleared as soon as loading ends. The list is a local, and Off is activated further down,
    // which would otherwise add its name.
    Probe::createLog = nullptr;
    ASSERT_TRUE(r) << Join(r.problems);
    ASSERT_EQ(scene.RootCount(), 5u);
    ASSERT_EQ(placed.size(), 4u);
    // The placed list holds only the objects of this file, so its index is one less than the root
    // index.
    EXPECT_EQ(&scene.RootAt(1), placed[0]);
    EXPECT_EQ(scene.RootAt(1).Name(), "First");
    EXPECT_EQ(scene.RootAt(2).Name(), "Second");
    EXPECT_EQ(scene.RootAt(3).Name(), "PartCopy");
    EXPECT_EQ(scene.RootAt(4).Name(), "Off");

    Probe* first = scene.RootAt(1).Find<Probe>();
    Probe* second = scene.RootAt(2).Find<Probe>();
    Probe* child = scene.RootAt(2).Child(0).Find<Probe>();
    Probe* off = scene.RootAt(4).Find<Probe>();
    EXPECT_EQ(first->buddy.Get(), second);
    // The reference leads to the placed copy of part.json, whose Marker holds the override 5 and
    // not the 1 of the nested file.
    EXPECT_EQ(first->marker.Get(), scene.RootAt(3).Find<Marker>());
    EXPECT_EQ(scene.RootAt(3).Find<Marker>()->value, 5);
    // Every hook saw its references wired and every top-level object of the file in place.
    for (Probe* p : {first, second, child}) {
        EXPECT_TRUE(p->created);
        EXPECT_TRUE(p->buddyWiredAtCreate);
        EXPECT_TRUE(p->buddyInSceneAtCreate);
        // Even First, whose hook runs before the others, counts all 5 roots. Placing and creating
        // objects one by one would have given it 2.
        EXPECT_EQ(p->rootsAtCreate, 5u);
    }
    // Parents come before their children and objects follow file order. Off is missing because its
    // hook has not run.
    EXPECT_EQ(order, (std::vector<std::string>{"First", "Second", "Child"}));
    EXPECT_FALSE(off->created) << "an inactive object is created at its first activation";
    EXPECT_FALSE(scene.RootAt(4).IsSelfActive());
    // The first activation runs the hook that loading held back.
    scene.RootAt(4).SetActive(true);
    EXPECT_TRUE(off->created);
}

TEST_F(SceneLoadTest, FailedSceneLoadPlacesNothingAndNamesThePointer) {
    // The sound object comes first, so a loader that placed objects while reading would leave Fine
    // behind in the scene.
    Write("bad.json", R"({"$type": "Scene", "objects": [
        {"name": "Fine", "components": [{"$type": "Probe"}]},
        {"name": "Broken", "components": [{"$type": "Probe", "buddy": "#nobody"}]}]})");
    Scene scene;
    LogCapture log;
    EXPECT_FALSE(db->LoadScene("bad.json", scene));
    EXPECT_EQ(scene.RootCount(), 0u);
    // Indexes in the pointer start at 0: objects/1 is Broken. The pointer goes down to the field
    // that holds the reference.
    EXPECT_EQ(log.Count(LogLevel::ERROR, "bad.json at /objects/1/components/0/buddy"), 1);
}

// A null text means that s.json is not written at all, which is how the missing-file row works.
struct BadSceneCase {
    const char* name;
    const char* text;
    const char* pointer;
    const char* fragment;
};
void PrintTo(const BadSceneCase& c, std::ostream* os) { *os << c.name; }


class BadScene : public AssetFolderTest, public ::testing::WithParamInterface<BadSceneCase> {};

TEST_P(BadScene, GivesOneError) {
    const BadSceneCase& c = GetParam();
    if (c.text) Write("s.json", c.text);
    Scene scene;
    auto r = db->TryLoadScene("s.json", scene);
    EXPECT_FALSE(r);
    auto errors = Errors(r.problems);
    ASSERT_EQ(errors.size(), 1u) << Join(r.problems);
    EXPECT_EQ(errors[0].where.file, "s.json");
    EXPECT_EQ(errors[0].where.pointer, c.pointer);
    EXPECT_NE(errors[0].where.message.find(c.fragment), std::string::npos) << errors[0].ToString();
    // Checked for every row: a failed load leaves the scene as empty as it was.
    EXPECT_EQ(scene.RootCount(), 0u);
}

// An empty pointer marks errors about the document as a whole, such as a missing "objects" array
// or a file that cannot be opened. NotAScene uses a valid template, so only its "$type" is wrong.
INSTANTIATE_TEST_SUITE_P(Table, BadScene, ::testing::Values(
    BadSceneCase{"Malformed", R"({"$type": "Scene", "objects": [})", "", "at byte"},
    BadSceneCase{"MissingType", R"({"objects": []})", "", "missing \"$type\""},
    BadSceneCase{"NotAScene", R"({"$type": "Template", "root": {"name": "R"}})", "/$type", "expected \"Scene\""},
    BadSceneCase{"NoObjects", R"({"$type": "Scene"})", "", "\"objects\" array"},
    BadSceneCase{"ObjectNotAnObject", R"({"$type": "Scene", "objects": [7]})", "/objects/0", "expected an object"},
    BadSceneCase{"MissingFile", nullptr, "", "cannot open"}),
    [](const auto& tp) { return std::string(tp.param.name); });

TEST_F(SceneLoadTest, TemplateCannotReferToASceneFile) {
    // A valid scene file, so the failure comes from its kind and not from its content. The error
    // is placed at the "$template" member in t.json that asked for it.
    Write("s.json", R"({"$type": "Scene", "objects": []})");
    Write("t.json", R"({"$type": "Template", "root": {"name": "T", "children": [{"$template": "s.json"}]}})");
    auto r = db->TryLoadTemplate("t.json");
    EXPECT_EQ(r.value, nullptr);
    ASSERT_EQ(r.ErrorCount(), 1) << Join(r.problems);
    EXPECT_EQ(r.FirstError()->where.pointer, "/root/children/0/$template");
}

}  // namespace
}  // namespace assets_test
