// Templates: building object trees, "#id" references, nested templates with overrides, errors,
// and instantiating a loaded template.
#include "AssetTestSupport.h"

#include <glm/gtc/epsilon.hpp>

#include "engine/core/Instantiate.h"
#include "engine/core/Log.h"

namespace assets_test {
namespace {

using TemplateTest = AssetFolderTest;

// Compares each component with a tolerance of 0.0001, because positions and angles pass through
// float maths. Angles are compared as plain numbers, so the same rotation written as other angles
// would not match.
bool Near(const Vector3& a, const Vector3& b) { return glm::all(glm::epsilonEqual(a, b, 1e-4f)); }

TEST_F(TemplateTest, BuildsObjectsWithPlacementLayersAndForwardReferences) {
    // The position in the list is the layer number, so "Triggers" is 2. The file is written before
    // the load that looks the name up.
    Write("layers.json", R"({"layers": ["Default", "Walls", "Triggers"]})");
    // The Probe on the root names "#b" before b appears in the text, and b names "#root.Probe"
    // back. References this way round work only when they are resolved after the whole tree
    // exists.
    Write("t.json", R"({"$type": "Template", "root": {
        "name": "Root", "id": "root", "layer": "Triggers", "position": [1, 2, 3], "rotation": [0, 90, 0],
        "components": [{"$type": "Probe", "speed": 4.5, "buddy": "#b", "target": "#b", "anchor": "#b",
                        "marker": "#b", "shape": "#b", "list": ["#b", "#root", null]}],
        "children": [
          {"name": "B", "id": "b", "active": false, "layer": 1, "scale": [2, 2, 2],
           "components": [{"$type": "Marker", "value": 1}, {"$type": "Ball", "radius": 0.5},
                          {"$type": "Probe", "enabled": false, "buddy": "#root.Probe"}]}
        ]}})");
    auto r = db->TryLoadTemplate("t.json");
    ASSERT_NE(r.value, nullptr) << Join(r.problems);
    // Warnings count here as well, so every member used above must be a known one.
    EXPECT_TRUE(r.problems.empty());
    SceneObject& root = *r.value;
    // A template lives outside any scene, which goes with the absence of creation hooks checked at
    // the end.
    EXPECT_EQ(root.GetScene(), nullptr);
    EXPECT_EQ(root.Layer(), 2);
    EXPECT_TRUE(Near(root.GetTransform().LocalPosition(), {1, 2, 3}));
    EXPECT_TRUE(Near(root.GetTransform().LocalEulerAngles(), {0, 90, 0}));
    ASSERT_EQ(root.ChildCount(), 1u);
    SceneObject& b = root.Child(0);
    EXPECT_FALSE(b.IsSelfActive());
    // The file gives this layer as the number 1 and the root's as a name; both end up as an index.
    EXPECT_EQ(b.Layer(), 1);
    EXPECT_TRUE(Near(b.GetTransform().LocalScale(), {2, 2, 2}));

    Probe* p = root.Find<Probe>();
    ASSERT_NE(p, nullptr);
    EXPECT_FLOAT_EQ(p->speed, 4.5f);
    // The same text "#b" gives a different result for each field below, because the field's type
    // decides: the object, its Transform, or a component on it.
    EXPECT_EQ(p->target.Get(), &b);
    EXPECT_EQ(p->anchor.Get(), &b.GetTransform());
    EXPECT_EQ(p->buddy.Get(), b.Find<Probe>());   // component field: first of its type
    EXPECT_EQ(p->marker.Get(), b.Find<Marker>());
    // Shape is not registered, so the match has to go by the component's class. The Marker comes
    // first on b but does not fit, and Ball is taken.
    EXPECT_EQ(p->shape.Get(), b.Find<Ball>());    // base-class field: first that fits
    ASSERT_EQ(p->list.size(), 3u);
    EXPECT_EQ(p->list[0].Get(), &b);
    EXPECT_EQ(p->list[1].Get(), &root);
    // A null element keeps its place in the list, so the size stays 3.
    EXPECT_EQ(p->list[2].Get(), nullptr);
    Probe* inner = b.Find<Probe>();
    EXPECT_FALSE(inner->IsEnabled());
    EXPECT_EQ(inner->buddy.Get(), p);  // "#id.TypeName"
    EXPECT_FALSE(p->created) << "a template receives no hook";
}

TEST_F(TemplateTest, RotationAcceptsAQuaternion) {
    // Three numbers are Euler angles in degrees, four are a quaternion in the order x, y, z, w.
    // Here y and w are the sine and cosine of 45 degrees, half the angle, which makes a turn of 90
    // degrees about Y.
    Write("t.json", R"({"$type": "Template", "root": {"name": "R", "rotation": [0, 0.7071068, 0, 0.7071068]}})");
    SceneObject* root = db->LoadTemplate("t.json");
    ASSERT_NE(root, nullptr);
    EXPECT_TRUE(Near(root->GetTransform().LocalEulerAngles(), {0, 90, 0}));
}

TEST_F(TemplateTest, NestedTemplatesAreCopiedWithOverridesAndKeepTheirOwnIds) {
    // The nested file has an id "inner" of its own; the outer file uses the same id for another
    // object: ids do not leak across files.
    Write("parts/socket.json", R"({"$type": "Template", "root": {
        "name": "Socket", "position": [9, 9, 9],
        "components": [{"$type": "Marker", "value": 1}, {"$type": "Probe", "speed": 1, "target": "#inner"}],
        "children": [{"name": "Pin", "id": "inner"}]}})");
    // Adds a second level: section nests pair, and pair nests socket.
    Write("parts/pair.json", R"({"$type": "Template", "root": {
        "name": "Pair", "children": [{"$template": "parts/socket.json", "id": "s"}]}})");
    // The overrides sit in this file, so an id inside them is looked up here: "#a" is the socket
    // copy being overridden. The second socket has no overrides and shows what the nested file
    // gives by itself. The last child reuses the id "inner" to catch ids mixed up between files.
    Write("section.json", R"({"$type": "Template", "root": {
        "name": "Section", "components": [{"$type": "Probe", "target": "#inner", "marker": "#a", "buddy": "#a"}],
        "children": [
          {"$template": "parts/socket.json", "id": "a", "overrides": {
             "name": "SocketA", "position": [1, 0, 2], "rotation": [0, 180, 0], "scale": [3, 3, 3], "active": false,
             "components": {"Marker": {"value": 7}, "Probe": {"speed": 5, "buddy": "#a"}}}},
          {"$template": "parts/socket.json"},
          {"$template": "parts/pair.json", "overrides": {"position": [0, 0, 10]}},
          {"name": "Elsewhere", "id": "inner"}
        ]}})");
    auto r = db->TryLoadTemplate("section.json");
    ASSERT_NE(r.value, nullptr) << Join(r.problems);
    SceneObject& section = *r.value;
    ASSERT_EQ(section.ChildCount(), 4u);
    // Children keep the order of the file whether they are nested templates or plain objects, so
    // the index tells which is which.
    SceneObject& a = section.Child(0);
    SceneObject& plain = section.Child(1);
    SceneObject& pair = section.Child(2);

    EXPECT_EQ(a.Name(), "SocketA");
    EXPECT_FALSE(a.IsSelfActive());
    EXPECT_TRUE(Near(a.GetTransform().LocalPosition(), {1, 0, 2}));
    EXPECT_TRUE(Near(a.GetTransform().LocalScale(), {3, 3, 3}));
    // A half turn about Y has y = sin(90 degrees) = 1 in its quaternion. The sign is dropped
    // because a quaternion and its negative are the same rotation. Euler angles would be a poor
    // check here, since a half turn can be written in more than one way.
    EXPECT_NEAR(std::abs(a.GetTransform().LocalRotation().y), 1.f, 1e-4f);
    // Only the members named in an override change. The Probe on the same copy gets a new speed
    // and buddy but keeps the target that its own file gave it, as the checks below show.
    EXPECT_EQ(a.Find<Marker>()->value, 7);
    Probe* ap = a.Find<Probe>();
    EXPECT_FLOAT_EQ(ap->speed, 5.f);
    EXPECT_EQ(ap->buddy.Get(), ap);                        // override resolved in the outer file
    EXPECT_EQ(ap->target.Get(), &a.Child(0)) << "nested refs point into the nested copy";

    EXPECT_EQ(plain.Name(), "Socket");                     // no overrides: as the nested file says
    EXPECT_TRUE(Near(plain.GetTransform().LocalPosition(), {9, 9, 9}));
    EXPECT_EQ(plain.Find<Marker>()->value, 1);
    // Each copy points at its own Pin. A reference left on the cached template, or shared with the
    // first copy, would fail here.
    EXPECT_EQ(plain.Find<Probe>()->target.Get(), &plain.Child(0));

    // The override moves the root of the pair. The socket inside it is a further child with its
    // own references.
    EXPECT_TRUE(Near(pair.GetTransform().LocalPosition(), {0, 0, 10}));
    ASSERT_EQ(pair.ChildCount(), 1u);
    // Through two levels of nesting: the pair's child is the socket, and the socket's child is the
    // Pin that "#inner" meant in socket.json.
    EXPECT_EQ(pair.Child(0).Find<Probe>()->target.Get(), &pair.Child(0).Child(0));

    Probe* sp = section.Find<Probe>();
    EXPECT_EQ(sp->target.Get(), &section.Child(3)) << "\"#inner\" is the outer file's own object";
    EXPECT_EQ(sp->marker.Get(), a.Find<Marker>());
    // An object id given to a nested template can be used from the outer file to reach the
    // components on the root of the copy.
    EXPECT_EQ(sp->buddy.Get(), ap);

    // The cached nested template itself is untouched by the overrides.
    SceneObject* socket = db->LoadTemplate("parts/socket.json");
    ASSERT_NE(socket, nullptr);
    EXPECT_EQ(socket->Name(), "Socket");
    EXPECT_EQ(socket->Find<Marker>()->value, 1);
}

TEST_F(TemplateTest, ComponentFieldCanReferToATemplateToSpawn) {
    Write("pickup.json", R"({"$type": "Template", "root": {"name": "Pickup", "components": [{"$type": "Marker", "value": 3}]}})");
    Write("spawner.json", R"({"$type": "Template", "root": {"name": "Spawner",
        "components": [{"$type": "Probe", "spawn": "pickup.json", "spawnMarker": "pickup.json"}]}})");
    SceneObject* spawner = db->LoadTemplate("spawner.json");
    ASSERT_NE(spawner, nullptr);
    SceneObject* pickup = db->LoadTemplate("pickup.json");
    Probe* p = spawner->Find<Probe>();
    // The field holds the cached template itself, ready to be instantiated later; loading the
    // spawner makes no copy of it. This differs from "$template", which copies the nested tree
    // into the file's own.
    EXPECT_EQ(p->spawn.Get(), pickup);
    // For a component field the template's root is searched for a component of the field's type.
    EXPECT_EQ(p->spawnMarker.Get(), pickup->Find<Marker>());
}

TEST_F(TemplateTest, InstantiatedCopiesAreIndependentAndTheirRefsStayInsideEachCopy) {
    Write("pickup.json", R"({"$type": "Template", "root": {"name": "Pickup"}})");
    // Holds both sorts of reference: "#hand" and "#r" stay inside the tree, while "spawn" leads
    // out to another file.
    Write("racer.json", R"({"$type": "Template", "root": {"name": "Racer", "id": "r",
        "components": [{"$type": "Probe", "speed": 2, "target": "#hand", "buddy": "#r", "spawn": "pickup.json"}],
        "children": [{"name": "Hand", "id": "hand"}]}})");
    SceneObject* tmpl = db->LoadTemplate("racer.json");
    ASSERT_NE(tmpl, nullptr);
    Scene scene;
    InstantiateParams params;
    SceneObject* one = Instantiate(*tmpl, params);
    // Only the second copy is placed. The first was made with default parameters and keeps the
    // template's own position, the origin, as the checks on Position() show.
    params.setWorldPlacement = true;
    params.position = {5, 0, 0};
    SceneObject* two = Instantiate(*tmpl, params);
    ASSERT_NE(one, nullptr);
    ASSERT_NE(two, nullptr);
    ASSERT_NE(one, two);
    Probe* p1 = one->Find<Probe>();
    Probe* p2 = two->Find<Probe>();
    // Instantiating runs the creation hook on the copy, and the template's own Probe stays
    // untouched.
    EXPECT_TRUE(p1->created);
    EXPECT_FALSE(tmpl->Find<Probe>()->created);
    // A reference to something inside the template is redirected to the matching object in the
    // copy. If it were copied as it is, both copies would point at the template's Hand.
    EXPECT_EQ(p1->target.Get(), &one->Child(0));
    EXPECT_EQ(p2->target.Get(), &two->Child(0));
    EXPECT_EQ(p1->buddy.Get(), p1);
    EXPECT_EQ(p2->buddy.Get(), p2);
    EXPECT_EQ(p1->spawn.Get(), db->LoadTemplate("pickup.json")) << "refs outside the template stay";
    // Changes one copy, then looks at the other copy and at the template; both must still hold the
    // 2 from the file.
    p1->speed = 9.f;
    EXPECT_FLOAT_EQ(p2->speed, 2.f);
    EXPECT_FLOAT_EQ(tmpl->Find<Probe>()->speed, 2.f);
    EXPECT_TRUE(Near(two->GetTransform().Position(), {5, 0, 0}));
    EXPECT_TRUE(Near(one->GetTransform().Position(), {0, 0, 0}));
    // From here on one and p1 are not used again. A frame is run so that the destruction has taken
    // place, and the checks after it read only the second copy and the template.
    SceneObject::Destroy(one);
    scene.Frame(1.f / 60.f);
    EXPECT_EQ(p2->target.Get(), &two->Child(0));
    EXPECT_EQ(tmpl->ChildCount(), 1u);
}

// One row of the failure table. The fragment is a part of the message that must appear both in the
// returned error and in the logged one.
struct BadTemplateCase {
    const char* name;
    const char* text;      // content of bad.json
    const char* pointer;   // of the one expected error in bad.json
    const char* fragment;
};
// Found by GoogleTest through argument-dependent lookup; prints the case name when a row fails.
void PrintTo(const BadTemplateCase& c, std::ostream* os) { *os << c.name; }


class BadTemplate : public AssetFolderTest, public ::testing::WithParamInterface<BadTemplateCase> {};

TEST_P(BadTemplate, GivesOneErrorWithFileAndPointer) {
    const BadTemplateCase& c = GetParam();
    // Only two names are defined, so "Water" in the UnknownLayer row has no match.
    Write("layers.json", R"({"layers": ["Default", "Walls"]})");
    // Has a Marker but no Probe. Rows that look for a Probe in it must fail, while overrides of
    // its Marker must get as far as the value.
    Write("part.json", R"({"$type": "Template", "root": {"name": "Part", "components": [{"$type": "Marker"}]}})");
    // Fails by itself because of the number given as name. The row that nests it checks how an
    // inner error is carried outwards.
    Write("broken.json", R"({"$type": "Template", "root": {"name": 3}})");
    // Together with loop2.json this closes a ring only when bad.json nests loop1.json. Rows that
    // do not refer to these files never meet the loop.
    Write("loop1.json", R"({"$type": "Template", "root": {"name": "L1", "children": [{"$template": "loop2.json"}]}})");
    Write("loop2.json", R"({"$type": "Template", "root": {"name": "L2", "children": [{"$template": "bad.json"}]}})");
    Write("def.json", R"({"$type": "OtherDef"})");
    Write("bad.json", c.text);
    LogCapture log;
    auto r = db->TryLoadTemplate("bad.json");
    EXPECT_EQ(r.value, nullptr);
    auto errors = Errors(r.problems);
    ASSERT_EQ(errors.size(), 1u) << Join(r.problems);
    // The file is bad.json even when the cause lies in a nested file, because the error is placed
    // where that file was asked for.
    EXPECT_EQ(errors[0].where.file, "bad.json");
    EXPECT_EQ(errors[0].where.pointer, c.pointer);
    EXPECT_NE(errors[0].where.message.find(c.fragment), std::string::npos) << errors[0].ToString();
    // Checked before LoadTemplate below, since that call is meant to log.
    EXPECT_TRUE(log.Messages().empty());
    EXPECT_EQ(db->LoadTemplate("bad.json"), nullptr);
    // The quiet TryLoadTemplate must not use up the report: the later LoadTemplate still logs the
    // failure, and just once.
    EXPECT_EQ(log.Count(LogLevel::ERROR, c.fragment), 1);
}

INSTANTIATE_TEST_SUITE_P(Table, BadTemplate, ::testing::Values(
    BadTemplateCase{"MalformedJson", R"({"$type": "Template", "root": {"name": "R",}})", "", "at byte"},
    BadTemplateCase{"MissingType", R"({"root": {"name": "R"}})", "", "missing \"$type\""},
    BadTemplateCase{"MissingRoot", R"({"$type": "Template"})", "", "needs a \"root\""},
    BadTemplateCase{"RootNotObject", R"({"$type": "Template", "root": []})", "/root", "expected an object"},
    BadTemplateCase{"MissingName", R"({"$type": "Template", "root": {"id": "x"}})", "/root", "needs a \"name\""},
    BadTemplateCase{"WrongPosition", R"({"$type": "Template", "root": {"name": "R", "position": [1, 2]}})", "/root/position", "array of 3"},
    BadTemplateCase{"WrongRotationElement", R"({"$type": "Template", "root": {"name": "R", "rotation": [0, "a", 0]}})", "/root/rotation/1", "expected a number"},
    BadTemplateCase{"ActiveNotBool", R"({"$type": "Template", "root": {"name": "R", "active": 1}})", "/root/active", "true or false"},
    BadTemplateCase{"UnknownLayer", R"({"$type": "Template", "root": {"name": "R", "layer": "Water"}})", "/root/layer", "unknown layer \"Water\""},
    BadTemplateCase{"LayerOutOfRange", R"({"$type": "Template", "root": {"name": "R", "layer": 40}})", "/root/layer", "out of range"},
    BadTemplateCase{"DuplicateId", R"({"$type": "Template", "root": {"name": "R", "id": "x", "children": [{"name": "C", "id": "x"}]}})", "/root/children/0/id", "duplicate id"},
    BadTemplateCase{"ComponentsNotArray", R"({"$type": "Template", "root": {"name": "R", "components": {}}})", "/root/components", "expected an array"},
    BadTemplateCase{"ComponentWithoutType", R"({"$type": "Template", "root": {"name": "R", "components": [{"value": 1}]}})", "/root/components/0", "needs a \"$type\""},
    BadTemplateCase{"UnknownComponentType", R"({"$type": "Template", "root": {"name": "R", "components": [{"$type": "Nope"}]}})", "/root/components/0/$type", "unknown component type \"Nope\""},
    BadTemplateCase{"TransformAsComponent", R"({"$type": "Template", "root": {"name": "R", "components": [{"$type": "Transform"}]}})", "/root/components/0/$type", "every object has its Transform"},
    BadTemplateCase{"WrongFieldType", R"({"$type": "Template", "root": {"name": "R", "children": [{"name": "C", "components": [{"$type": "Marker", "value": "x"}]}]}})", "/root/children/0/components/0/value", "expected an integer"},
    BadTemplateCase{"UnresolvedId", R"({"$type": "Template", "root": {"name": "R", "components": [{"$type": "Probe", "target": "#ghost"}]}})", "/root/components/0/target", "no object with id \"ghost\""},
    BadTemplateCase{"IdWithoutFittingComponent", R"({"$type": "Template", "root": {"name": "R", "id": "r", "components": [{"$type": "Probe", "marker": "#r"}]}})", "/root/components/0/marker", "has no Marker"},
    BadTemplateCase{"IdPicksComponentOfWrongType", R"({"$type": "Template", "root": {"name": "R", "id": "r", "components": [{"$type": "Marker"}, {"$type": "Probe", "buddy": "#r.Marker"}]}})", "/root/components/1/buddy", "is a Marker, not a Probe"},
    BadTemplateCase{"IdWithUnknownTypeName", R"({"$type": "Template", "root": {"name": "R", "id": "r", "components": [{"$type": "Probe", "buddy": "#r.Nope"}]}})", "/root/components/0/buddy", "unknown component type \"Nope\""},
    BadTemplateCase{"ReferenceNotAString", R"({"$type": "Template", "root": {"name": "R", "components": [{"$type": "Probe", "target": 5}]}})", "/root/components/0/target", "expected a reference"},
    BadTemplateCase{"AssetOfWrongType", R"({"$type": "Template", "root": {"name": "R", "components": [{"$type": "Probe", "tuning": "def.json"}]}})", "/root/components/0/tuning", "is a OtherDef, not a TuningDef"},
    BadTemplateCase{"TemplateWithoutWantedComponent", R"({"$type": "Template", "root": {"name": "R", "components": [{"$type": "Probe", "buddy": "part.json"}]}})", "/root/components/0/buddy", "has no Probe"},
    BadTemplateCase{"MissingNestedFile", R"({"$type": "Template", "root": {"name": "R", "children": [{"$template": "nowhere.json"}]}})", "/root/children/0/$template", "cannot open"},
    BadTemplateCase{"BrokenNestedFile", R"({"$type": "Template", "root": {"name": "R", "children": [{"$template": "broken.json"}]}})", "/root/children/0/$template", "broken.json at /root/name"},
    BadTemplateCase{"NestedNotATemplate", R"({"$type": "Template", "root": {"name": "R", "children": [{"$template": "def.json"}]}})", "/root/children/0/$template", "not a template"},
    BadTemplateCase{"NestsItself", R"({"$type": "Template", "root": {"name": "R", "children": [{"$template": "bad.json"}]}})", "/root/children/0/$template", "cyclic nesting: bad.json -> bad.json"},
    BadTemplateCase{"CyclicNestingChain", R"({"$type": "Template", "root": {"name": "R", "children": [{"$template": "loop1.json"}]}})", "/root/children/0/$template", "bad.json -> loop1.json -> loop2.json -> bad.json"},
    BadTemplateCase{"OverrideUnknownKey", R"({"$type": "Template", "root": {"name": "R", "children": [{"$template": "part.json", "overrides": {"colour": 1}}]}})", "/root/children/0/overrides/colour", "cannot override"},
    BadTemplateCase{"OverrideNotObject", R"({"$type": "Template", "root": {"name": "R", "children": [{"$template": "part.json", "overrides": [1]}]}})", "/root/children/0/overrides", "expected an object"},
    BadTemplateCase{"OverrideWrongPosition", R"({"$type": "Template", "root": {"name": "R", "children": [{"$template": "part.json", "overrides": {"position": "up"}}]}})", "/root/children/0/overrides/position", "array of 3"},
    BadTemplateCase{"OverrideMissingComponent", R"({"$type": "Template", "root": {"name": "R", "children": [{"$template": "part.json", "overrides": {"components": {"Probe": {"speed": 1}}}}]}})", "/root/children/0/overrides/components/Probe", "has no Probe"},
    BadTemplateCase{"OverrideUnknownComponentType", R"({"$type": "Template", "root": {"name": "R", "children": [{"$template": "part.json", "overrides": {"components": {"Nope": {}}}}]}})", "/root/children/0/overrides/components/Nope", "unknown component type"},
    BadTemplateCase{"OverrideWrongFieldType", R"({"$type": "Template", "root": {"name": "R", "children": [{"$template": "part.json", "overrides": {"components": {"Marker": {"value": true}}}}]}})", "/root/children/0/overrides/components/Marker/value", "expected an integer"},
    BadTemplateCase{"OverrideRefToUnknownId", R"({"$type": "Template", "root": {"name": "R", "children": [{"$template": "part.json", "overrides": {"components": {"Marker": {}}}}, {"name": "P", "components": [{"$type": "Probe", "target": "#nested"}]}]}})", "/root/children/1/components/0/target", "no object with id \"nested\""}),
    [](const auto& tp) { return std::string(tp.param.name); });

TEST_F(TemplateTest, IdsInsideANestedTemplateAreNotVisibleOutside) {
    // The id "in" does exist in the finished tree, but it belongs to this file alone, so the outer
    // "#in" must count as unresolved.
    Write("part.json", R"({"$type": "Template", "root": {"name": "Part", "children": [{"name": "In", "id": "in"}]}})");
    Write("outer.json", R"({"$type": "Template", "root": {"name": "O",
        "components": [{"$type": "Probe", "target": "#in"}], "children": [{"$template": "part.json"}]}})");
    auto r = db->TryLoadTemplate("outer.json");
    EXPECT_EQ(r.value, nullptr);
    ASSERT_EQ(r.ErrorCount(), 1);
    EXPECT_EQ(r.FirstError()->where.pointer, "/root/components/0/target");
}

TEST_F(TemplateTest, UnknownMembersWarnButLoad) {
    // The "position" beside "$template" is spelt correctly but is not read there; placement of a
    // nested template belongs in "overrides". It is therefore warned about like the misspelt
    // names.
    Write("t.json", R"({"$type": "Template", "extra": 1, "root": {"name": "R", "positon": [1, 0, 0],
        "components": [{"$type": "Marker", "valu": 3}],
        "children": [{"$template": "p.json", "position": [1, 2, 3]}]}})");
    // Written after the file that refers to it, which is fine because nothing is read until the
    // load below.
    Write("p.json", R"({"$type": "Template", "root": {"name": "P"}})");
    auto r = db->TryLoadTemplate("t.json");
    ASSERT_NE(r.value, nullptr);
    std::vector<std::string> pointers;
    for (const AssetProblem& w : Warnings(r.problems)) pointers.push_back(w.where.pointer);
    // Sorted, so this test does not depend on the order in which the warnings come. The expected
    // list must be kept in sorted order too.
    std::sort(pointers.begin(), pointers.end());
    EXPECT_EQ(pointers, (std::vector<std::string>{"/extra", "/root/children/0/position", "/root/components/0/valu", "/root/positon"}));
}

// No layers.json is written here, so "Walls" means nothing and that template fails. The number 4
// needs no name and loads.
TEST_F(TemplateTest, LayerNamesNeedLayersFileButNumbersDoNot) {
    Write("named.json", R"({"$type": "Template", "root": {"name": "R", "layer": "Walls"}})");
    Write("numbered.json", R"({"$type": "Template", "root": {"name": "R", "layer": 4}})");
    Write("default.json", R"({"$type": "Template", "root": {"name": "R", "layer": "Default"}})");
    EXPECT_EQ(db->TryLoadTemplate("named.json").value, nullptr);
    SceneObject* n = db->LoadTemplate("numbered.json");
    ASSERT_NE(n, nullptr);
    EXPECT_EQ(n->Layer(), 4);
    // The one name the engine knows by itself.
    SceneObject* d = db->LoadTemplate("default.json");
    ASSERT_NE(d, nullptr);
    EXPECT_EQ(d->Layer(), 0);
}

TEST_F(TemplateTest, ThePacksLayersFileIsTheEnginesOneLayerTable) {
    Write("layers.json", R"({"layers": ["Default", "Walls", "Ghosts"], "collisions": {"Walls": ["Walls"]}})");
    EXPECT_EQ(Layers::NameToLayer("Walls"), -1) << "nothing is read before a name is needed";
    // Asking db for a layer name is what makes it read layers.json. "Ghosts" is third in the list,
    // so its index is 2, and after this call the shared table knows "Walls" as well.
    EXPECT_EQ(db->LayerIndex("Ghosts"), 2);
    // The physics reads the same table: names and who meets whom.
    EXPECT_EQ(Layers::NameToLayer("Walls"), 1);
    // "Walls" lists only itself under "collisions". So 1 meets 1, but 1 and 2, Walls and Ghosts,
    // do not meet.
    EXPECT_TRUE(Layers::Collide(1, 1));
    EXPECT_FALSE(Layers::Collide(1, 2));

    // A bad file is reported and leaves the table in force alone.
    Write("layers.json", R"({"layers": ["Default", "Walls", "Walls"]})");
    // Makes the database forget what it has read, so that the next lookup goes to the changed
    // file.
    db->Clear();
    LogCapture log;
    // "Ghosts" is not in the new file at all. Getting 2 shows that the earlier table is still in
    // use and was not half replaced.
    EXPECT_EQ(db->LayerIndex("Ghosts"), 2);
    // Index 2 is the second "Walls": a repeated name is reported where it is repeated.
    EXPECT_TRUE(log.Contains(LogLevel::ERROR, "/layers/2"));
}

TEST_F(TemplateTest, ParseTemplateBuildsFromTextWithoutCaching) {
    std::vector<AssetProblem> problems;
    // The name "inline.json" only labels the problems; no such file exists. The caller gets an
    // owning pointer here, unlike LoadTemplate, whose result belongs to the database.
    auto root = db->ParseTemplate(R"({"$type": "Template", "root": {"name": "T", "id": "t",
        "components": [{"$type": "Probe", "target": "#t"}]}})", "inline.json", problems);
    ASSERT_NE(root, nullptr);
    EXPECT_TRUE(problems.empty());
    // References by id are resolved for parsed text just as they are for a file.
    EXPECT_EQ(root->Find<Probe>()->target.Get(), root.get());
    EXPECT_EQ(db->TryLoadTemplate("inline.json").value, nullptr) << "nothing was written or cached";

    // Emptied before each parse, so the counts below belong to one call.
    problems.clear();
    EXPECT_EQ(db->ParseTemplate(R"({"$type": "Template", "root": {"name": "T", "position": 1}})", "inline.json", problems), nullptr);
    ASSERT_EQ(Errors(problems).size(), 1u);
    EXPECT_EQ(problems[0].where.pointer, "/root/position");

    problems.clear();
    // The failed lookup of "inline.json" above does not get in the way: parsing under that name
    // still succeeds. An unknown member leaves the template usable and adds one warning.
    EXPECT_NE(db->ParseTemplate(R"({"$type": "Template", "extra": 1, "root": {"name": "T"}})", "inline.json", problems), nullptr);
    ASSERT_EQ(Warnings(problems).size(), 1u) << "checked as the file would be";
    EXPECT_EQ(problems[0].where.pointer, "/extra");
}

}  // namespace
}  // namespace assets_test
