// Copies of object trees: what is copied, how references are re-targeted, the active flag,
// when the creation hooks run, and where the copy is placed.
#include <gtest/gtest.h>

#include "CoreTestKit.h"
#include "engine/core/Instantiate.h"
#include "engine/core/Log.h"
#include "engine/core/TypeRegistry.h"

using namespace engine;
using coretest::Near;
using coretest::SameRotation;
using coretest::Trace;
using Lines = std::vector<std::string>;

namespace {

// Carries plain values, one reference of each kind and a list of references, so one component type
// covers the ways a field can be copied or re-targeted.
class Part : public Component {
public:
    int hp = 0;
    std::string label;
    Ref<Part> buddy;
    Ref<Transform> target;
    Ref<SceneObject> holder;
    std::vector<Ref<Part>> list;

    Trace* trace = nullptr;  // not a field: test plumbing, copied as it stands
    int creates = 0;
    int frames = 0;
    // Ends up true only if the buddy was in the same scene with its hp filled in when OnCreate
    // ran. The fixture gives every part a non-zero hp, so zero would mean the fields had not been
    // copied yet.
    bool buddyReadyAtCreate = false;

    // Lists the fields under their names. The counters and the trace are left out, so they are not
    // part of the component's described data.
    template <class V> void Visit(V& v) {
        v("hp", hp);
        v("label", label);
        v("buddy", buddy);
        v("target", target);
        v("holder", holder);
        v("list", list);
    }

protected:
    void OnCreate() override {
        ++creates;
        if (trace) trace->Add(label + ".create");
        // The buddy is already part of the same placed copy, its fields in place.
        buddyReadyAtCreate = buddy && buddy->GetScene() == GetScene() && buddy->hp != 0;
    }
    void OnFirstFrame() override {
        if (trace) trace->Add(label + ".first");
    }
    void OnFrame() override { ++frames; }
};

// Deliberately never given to the TypeRegistry, for the test of what happens to a component that
// cannot be copied.
class NotRegistered : public Component {};

// The template tree is owned by the fixture and belongs to no scene, so its parts get no hooks.
// The raw pointers only borrow objects and parts inside that tree.
class InstantiateTest : public ::testing::Test {
protected:
    InstantiateTest() {
        // The type has to be registered before any copy is made. A component whose type is unknown
        // is left out of the copy with an error.
        TypeRegistry::Instance().Register<Part>("CoreTestPart");
        // template: root(part "root") -> a(part "a") -> a1 (inactive, part "a1"); root -> b (parts "b", "b2")
        tmpl = std::make_unique<SceneObject>("racer");
        tmpl->SetLayer(3);
        a = tmpl->AdoptChild(std::make_unique<SceneObject>("a"));
        a1 = a->AdoptChild(std::make_unique<SceneObject>("a1"));
        b = tmpl->AdoptChild(std::make_unique<SceneObject>("b"));
        a1->SetActive(false);
        a->GetTransform().SetLocalPosition({1, 2, 3});
        a->GetTransform().SetLocalRotation(math::Euler({0, 90, 0}));
        a->GetTransform().SetLocalScale({2, 2, 2});
        // The hp values 1 to 5 follow the tree from the root down and the parts in order, so a
        // list of hp values also proves the order of a search.
        rootPart = MakePart(tmpl.get(), "root", 1);
        aPart = MakePart(a, "a", 2);
        a1Part = MakePart(a1, "a1", 3);
        bPart = MakePart(b, "b", 4);
        b2Part = MakePart(b, "b2", 5);
    }
    Part* MakePart(SceneObject* o, const std::string& label, int hp) {
        Part* p = o->AddComponent<Part>();
        p->label = label;
        p->hp = hp;
        p->trace = &trace;
        return p;
    }

    // Members are destroyed in reverse order, so the template and the scene go before the trace.
    // Parts in both hold a pointer to it, which is why it is declared first.
    Trace trace;
    Scene scene;
    std::unique_ptr<SceneObject> tmpl;
    SceneObject *a = nullptr, *a1 = nullptr, *b = nullptr;
    Part *rootPart = nullptr, *aPart = nullptr, *a1Part = nullptr, *bPart = nullptr, *b2Part = nullptr;
};

TEST_F(InstantiateTest, CopiesTheTreeWithItsComponentsAndFields) {
    // Switched off in the template so the test can tell a copied flag from a default one.
    b2Part->SetEnabled(false);
    SceneObject* copy = Instantiate(*tmpl);
    ASSERT_NE(copy, nullptr);
    EXPECT_NE(copy, tmpl.get());
    EXPECT_EQ(copy->GetScene(), &scene);
    EXPECT_TRUE(scene.IsRoot(*copy));
    EXPECT_EQ(copy->Name(), "racer");
    EXPECT_EQ(copy->Layer(), 3);
    ASSERT_EQ(copy->ChildCount(), 2u);
    SceneObject& ca = copy->Child(0);
    SceneObject& cb = copy->Child(1);
    EXPECT_EQ(ca.Name(), "a");
    EXPECT_EQ(cb.Name(), "b");
    ASSERT_EQ(ca.ChildCount(), 1u);
    EXPECT_FALSE(ca.Child(0).IsSelfActive());
    EXPECT_TRUE(Near(ca.GetTransform().LocalPosition(), {1, 2, 3}));
    EXPECT_TRUE(SameRotation(ca.GetTransform().LocalRotation(), math::Euler({0, 90, 0})));
    EXPECT_TRUE(Near(ca.GetTransform().LocalScale(), {2, 2, 2}));

    std::vector<Part*> parts;
    // The second argument lets the search reach inactive objects. Without it hp 3, which sits on
    // the inactive a1, would be missing from the list.
    copy->FindAllInDescendants(parts, true);
    std::vector<int> hps;
    for (Part* p : parts) {
        hps.push_back(p->hp);
        EXPECT_NE(p->Id(), rootPart->Id());
    }
    EXPECT_EQ(hps, (std::vector<int>{1, 2, 3, 4, 5}));
    EXPECT_EQ(cb.ComponentCount(), 3u);  // transform + two parts, in order
    // Component 0 is the transform, so index 2 is the second part. The cast is unchecked and
    // relies on the count tested just above.
    auto& cb2 = static_cast<Part&>(cb.ComponentAt(2));
    EXPECT_EQ(cb2.label, "b2");
    EXPECT_FALSE(cb2.IsEnabled());  // the enabled flag is copied: created, but not enabled
    // OnCreate depends on the object being active, not on the component being enabled, so the
    // disabled part still gets it.
    EXPECT_EQ(cb2.creates, 1);
    EXPECT_FALSE(cb2.IsEnabledInScene());

    // The template is untouched and outside the scene.
    EXPECT_EQ(tmpl->GetScene(), nullptr);
    EXPECT_EQ(tmpl->ChildCount(), 2u);
    EXPECT_EQ(a->Find<Part>(), aPart);
}

TEST_F(InstantiateTest, RefsIntoTheTreeFollowTheCopyAndRefsOutsideStay) {
    SceneObject* outsideObject = scene.CreateObject("world");
    Part* outside = outsideObject->AddComponent<Part>();
    outside->hp = 99;
    aPart->buddy = bPart;                    // inside: a sibling's component
    aPart->target = &tmpl->GetTransform();   // inside: the root's transform
    aPart->holder = b;                       // inside: an object
    // Two targets inside the tree, one outside and one null, in mixed order. The copy has to keep
    // all four positions, with the first and third pointing to the copied parts.
    aPart->list = {b2Part, outside, rootPart, nullptr};
    bPart->buddy = outside;                  // outside
    bPart->holder = outsideObject;           // outside
    b2Part->buddy = b2Part;                  // itself

    // Instantiate fills the map with pairs of original and copy. Looking up each original finds
    // its counterpart without relying on names or positions.
    CloneMap map;
    SceneObject* copy = Instantiate(*tmpl, InstantiateParams{}, &map);
    ASSERT_NE(copy, nullptr);
    Part* ca = map.Find(aPart);
    Part* cb = map.Find(bPart);
    Part* cb2 = map.Find(b2Part);
    Part* croot = map.Find(rootPart);
    // Checked before use, since a part missing from the map would come back as null and be
    // dereferenced below.
    ASSERT_TRUE(ca && cb && cb2 && croot);
    EXPECT_EQ(ca->GetSceneObjectPtr(), &copy->Child(0));
    EXPECT_EQ(ca->buddy.Get(), cb);
    EXPECT_EQ(ca->target.Get(), &copy->GetTransform());
    EXPECT_EQ(ca->holder.Get(), &copy->Child(1));
    ASSERT_EQ(ca->list.size(), 4u);
    EXPECT_EQ(ca->list[0].Get(), cb2);
    EXPECT_EQ(ca->list[1].Get(), outside);
    EXPECT_EQ(ca->list[2].Get(), croot);
    EXPECT_EQ(ca->list[3].Get(), nullptr);
    EXPECT_EQ(cb->buddy.Get(), outside);
    EXPECT_EQ(cb->holder.Get(), outsideObject);
    EXPECT_EQ(cb2->buddy.Get(), cb2);
    // The originals keep their own targets.
    EXPECT_EQ(aPart->buddy.Get(), bPart);
    EXPECT_EQ(b2Part->buddy.Get(), b2Part);
}

TEST_F(InstantiateTest, CreationHooksRunOnceAfterTheWholeCopyIsInPlace) {
    aPart->buddy = bPart;  // b comes after a: its copy must already exist when a's OnCreate runs
    // Only a's object and its children are copied. The buddy on b lies outside that tree, so the
    // reference still points to the template's part, whose scene is null, and the readiness check
    // fails.
    Part* typed = Instantiate(*aPart, InstantiateParams{});  // copies a's object, returns a's copy
    ASSERT_NE(typed, nullptr);
    EXPECT_EQ(typed->label, "a");
    EXPECT_EQ(typed->GetSceneObject().Name(), "a");
    // Take also empties the trace, so the next comparison sees only what the second copy writes.
    EXPECT_EQ(trace.Take(), (Lines{"a.create"}));  // a1 is inactive, b is outside a's tree
    EXPECT_FALSE(typed->buddyReadyAtCreate);      // the buddy stayed the template's, outside the scene

    SceneObject* copy = Instantiate(*tmpl);
    // Hooks run from parent to child and then in component order. The inactive a1 is missing here
    // as well.
    EXPECT_EQ(trace.Take(), (Lines{"root.create", "a.create", "b.create", "b2.create"}));
    Part* ca = copy->Child(0).Find<Part>();
    // The copy of a gets OnCreate before the copy of b does, yet it finds b in the scene with its
    // fields set. Creating each object's components right after copying that object would break
    // this.
    EXPECT_TRUE(ca->buddyReadyAtCreate);
    scene.Frame(0.02f);
    scene.Frame(0.02f);
    EXPECT_EQ(ca->creates, 1);
    EXPECT_EQ(ca->frames, 2);
    // The leading a.first belongs to the lone copy of a, which entered the scene earlier. The
    // other four come from the full tree. Each name appears once per copy although two frames ran.
    EXPECT_EQ(trace.Only("first"), (Lines{"a.first", "root.first", "a.first", "b.first", "b2.first"}));
    // The template never receives a hook.
    for (Part* p : {rootPart, aPart, a1Part, bPart, b2Part}) {
        EXPECT_EQ(p->creates, 0);
        EXPECT_EQ(p->frames, 0);
    }
}

// In the active parameter, -1 keeps the original's flag, 0 makes the copy inactive and 1 makes it
// active. The original's own flag must stay as it was in all six cases.
TEST_F(InstantiateTest, TheActiveParameterOverridesTheOriginalsFlag) {
    struct Case {
        bool originalActive;
        int active;
        bool copyActive;
    };
    const Case cases[] = {{true, -1, true}, {false, -1, false}, {true, 0, false},
                          {false, 0, false}, {true, 1, true},   {false, 1, true}};
    for (const Case& k : cases) {
        SCOPED_TRACE(testing::Message() << "original " << k.originalActive << ", active " << k.active);
        // All cases share one template, so each sets the flag itself and does not depend on the
        // case before.
        tmpl->SetActive(k.originalActive);
        InstantiateParams p;
        p.active = k.active;
        SceneObject* copy = Instantiate(*tmpl, p);
        ASSERT_NE(copy, nullptr);
        EXPECT_EQ(copy->IsSelfActive(), k.copyActive);
        Part* part = copy->Find<Part>();
        EXPECT_EQ(part->creates, k.copyActive ? 1 : 0);
        copy->SetActive(true);
        // An inactive copy gets its OnCreate on this first activation. For a copy that was already
        // active the call changes nothing, so both end at exactly one.
        EXPECT_EQ(part->creates, 1);
        EXPECT_EQ(tmpl->IsSelfActive(), k.originalActive);
    }
}

// The holder sits at (10, 0, 0) turned 90 degrees about Y, so keeping a local or a world placement
// gives clearly different results. The turn maps local (1, 0, 0) to (0, 0, -1), hence world (10,
// 0, -1), and local (0, 0, 2) to (2, 0, 0), hence (12, 0, 0).
TEST_F(InstantiateTest, PlacementFollowsTheChosenOption) {
    SceneObject* holder = scene.CreateObject("holder");
    holder->GetTransform().SetLocalPosition({10, 0, 0});
    holder->GetTransform().SetLocalRotation(math::Euler({0, 90, 0}));
    // A live original under a moved parent, so its world and local placements differ.
    SceneObject* parentOfOriginal = scene.CreateObject("parentOfOriginal");
    parentOfOriginal->GetTransform().SetLocalPosition({0, 5, 0});
    SceneObject* original = Instantiate(*tmpl, &parentOfOriginal->GetTransform());
    original->GetTransform().SetLocalPosition({1, 0, 0});
    const Vector3 originalWorld = original->GetTransform().Position();  // (1, 5, 0)

    struct Case {
        const char* name;
        InstantiateParams params;
        Vector3 world;
        Quaternion worldRotation;
    };
    InstantiateParams keepLocal;
    keepLocal.parent = &holder->GetTransform();
    // Built from keepLocal so that it has the same parent. Only the flag differs, and with it the
    // world position stays at (1, 5, 0).
    InstantiateParams keepWorld = keepLocal;
    keepWorld.keepWorld = true;
    InstantiateParams local = keepLocal;
    local.setLocalPlacement = true;
    local.localPosition = {0, 0, 2};
    InstantiateParams world = keepLocal;
    world.setWorldPlacement = true;
    world.position = {-3, 1, 4};
    world.rotation = math::Euler({0, 45, 0});
    // With no parent the local values become the world values. The copy lands at (1, 0, 0) and
    // loses the 5 in height that came from the original's parent.
    InstantiateParams topLevel;
    const Case cases[] = {
        {"local kept under the new parent", keepLocal, {10, 0, -1}, math::Euler({0, 90, 0})},
        {"world kept", keepWorld, originalWorld, math::Identity()},
        {"local placement given", local, {12, 0, 0}, math::Euler({0, 90, 0})},
        {"world placement given", world, {-3, 1, 4}, math::Euler({0, 45, 0})},
        {"top level keeps the local values", topLevel, {1, 0, 0}, math::Identity()},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        SceneObject* copy = Instantiate(*original, k.params);
        ASSERT_NE(copy, nullptr);
        // The parent is null for the top-level case, so this one comparison covers it too.
        EXPECT_EQ(copy->GetTransform().Parent(), k.params.parent);
        EXPECT_TRUE(Near(copy->GetTransform().Position(), k.world));
        EXPECT_TRUE(SameRotation(copy->GetTransform().Rotation(), k.worldRotation));
        // Children keep their local placement under the copy.
        EXPECT_TRUE(Near(copy->Child(0).GetTransform().LocalPosition(), {1, 2, 3}));
    }

    // This overload takes a world placement even when a parent is given. Read as local values, (7,
    // 8, 9) under the holder would end up at (19, 8, -7).
    SceneObject* placed = Instantiate(*tmpl, {7, 8, 9}, math::Euler({0, 180, 0}), &holder->GetTransform());
    EXPECT_TRUE(Near(placed->GetTransform().Position(), {7, 8, 9}));
    EXPECT_TRUE(SameRotation(placed->GetTransform().Rotation(), math::Euler({0, 180, 0})));
}

// The new parent is part of the tree being copied. The original ends with its two children plus
// the copy, and the copy with two, so it does not contain itself.
TEST_F(InstantiateTest, CopyingALiveObjectUnderItselfCopiesItOnce) {
    SceneObject* live = Instantiate(*tmpl);
    SceneObject* copy = Instantiate(*live, &live->GetTransform());
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->Parent(), live);
    EXPECT_EQ(live->ChildCount(), 3u);
    EXPECT_EQ(copy->ChildCount(), 2u);
}

TEST_F(InstantiateTest, ComponentsBeingDestroyedAreNotCopied) {
    SceneObject* live = Instantiate(*tmpl);
    // Find returns the first part, the one labelled b, so b2 is the part that has to remain.
    SceneObject::Destroy(live->Child(1).Find<Part>());
    SceneObject::Destroy(&live->Child(0));
    // No frame runs between the Destroy calls and this copy. Of the two children only b is copied,
    // with its transform and the one part left.
    SceneObject* copy = Instantiate(*live);
    ASSERT_EQ(copy->ChildCount(), 1u);
    EXPECT_EQ(copy->Child(0).Name(), "b");
    EXPECT_EQ(copy->Child(0).ComponentCount(), 2u);
    EXPECT_EQ(copy->Child(0).Find<Part>()->label, "b2");
}

TEST_F(InstantiateTest, FailuresAreReportedAndLoseNothing) {
    LogCapture log;
    b->AddComponent<NotRegistered>();
    SceneObject* copy = Instantiate(*tmpl);
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(log.Count(LogLevel::ERROR, "not registered"), 1);
    // The transform and two parts make three. The failed component is skipped without giving up
    // the object or the rest of the copy.
    EXPECT_EQ(copy->Child(1).ComponentCount(), 3u);  // the parts are there, the stranger is not

    auto otherTemplate = std::make_unique<SceneObject>("other");
    InstantiateParams underTemplate;
    // The parent is itself a template outside any scene, so there is nowhere to place the copy.
    // The call returns null and must not leave a half-made child behind.
    underTemplate.parent = &otherTemplate->GetTransform();
    EXPECT_EQ(Instantiate(*tmpl, underTemplate), nullptr);
    EXPECT_EQ(log.Count(LogLevel::ERROR, "no scene"), 1);
    EXPECT_EQ(otherTemplate->ChildCount(), 0u);
}

// A plain test without the fixture, because the fixture's scene member would be the running scene.
// The assertion on Scene::Current checks that no earlier test left one behind.
TEST(InstantiateNoSceneTest, WithoutARunningSceneNothingIsMade) {
    ASSERT_EQ(Scene::Current(), nullptr);
    SceneObject lone("lone");
    LogCapture log;
    EXPECT_EQ(Instantiate(lone), nullptr);
    EXPECT_EQ(log.Count(LogLevel::ERROR, "no scene is running"), 1);
}

}  // namespace
