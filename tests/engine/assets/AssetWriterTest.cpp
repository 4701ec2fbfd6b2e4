// Naming references back when writing: "#id", "#id.TypeName", asset and template paths.
#include "AssetTestSupport.h"

#include "engine/assets/AssetWriter.h"

namespace assets_test {
namespace {

using AssetWriterTest = AssetFolderTest;

TEST_F(AssetWriterTest, NamesReferencesTheWayTheReaderResolvesThem) {
    Write("pickup.json", R"({"$type": "Template", "root": {"name": "Pickup", "components": [{"$type": "Marker"}]}})");
    Write("def.json", R"({"$type": "TuningDef"})");
    // The ids live in the text only; the loaded objects are given theirs again through the context
    // below. Note that "buddy" is written "#r" here, without a type name.
    Write("t.json", R"({"$type": "Template", "root": {"name": "R", "id": "r",
        "components": [{"$type": "Probe", "target": "#c", "buddy": "#r", "anchor": "#c", "marker": "#c.Marker",
                        "tuning": "def.json", "spawn": "pickup.json", "spawnMarker": "pickup.json", "list": ["#c", "#r"]}],
        "children": [{"name": "C", "id": "c", "components": [{"$type": "Marker"}, {"$type": "Marker"}]},
                     {"name": "Unnamed", "id": "u"}]}})");
    SceneObject* root = db->LoadTemplate("t.json");
    ASSERT_NE(root, nullptr);
    AssetWriteContext context(db.get());
    // Only these two objects get an id. The child with "u" in the file is left out so that the
    // last check has an object that cannot be named.
    context.SetId(*root, "r");
    context.SetId(root->Child(0), "c");
    Probe* p = root->Find<Probe>();
    p->shape = nullptr;
    Json written = WriteFields(*p, &context);
    EXPECT_EQ(written["target"], "#c");
    // A component field comes back with its type: "#r" was read, "#r.Probe" is written. Object
    // fields such as target keep the bare id.
    EXPECT_EQ(written["buddy"], "#r.Probe");
    EXPECT_EQ(written["anchor"], "#c.Transform");
    EXPECT_EQ(written["marker"], "#c.Marker");
    EXPECT_EQ(written["tuning"], "def.json");
    EXPECT_EQ(written["spawn"], "pickup.json");
    // The field holds the Marker inside the template, yet the template's path is enough, because
    // reading picks the Marker from it again.
    EXPECT_EQ(written["spawnMarker"], "pickup.json");
    EXPECT_EQ(written["list"], Json::array({"#c", "#r"}));
    EXPECT_TRUE(written["shape"].is_null());

    // What cannot be named reads back as null rather than as something else.
    SceneObject& c = root->Child(0);
    // "#c.Marker" means the first Marker on c, so writing that for the second one would silently
    // read back as a different component.
    p->marker = static_cast<Marker*>(&c.ComponentAt(2));  // the second Marker
    p->target = &root->Child(1);                          // an object given no id
    written = WriteFields(*p, &context);
    EXPECT_TRUE(written["marker"].is_null());
    EXPECT_TRUE(written["target"].is_null());
}

}  // namespace
}  // namespace assets_test
