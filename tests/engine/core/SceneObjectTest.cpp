// Scene objects and the component lifecycle: creation and activation hooks, deactivation,
// enabling, deferred destruction (also from inside hooks), Scene::Clear and the look-ups.
#include <gtest/gtest.h>

#include "CoreTestKit.h"
#include "engine/core/Log.h"
#include "engine/core/Routine.h"
#include "engine/core/Transform.h"

using namespace engine;
using coretest::Trace;
using coretest::Traced;
using Lines = std::vector<std::string>;

namespace {

constexpr float FRAME = 0.02f;  // one physics step per frame

class SceneObjectTest : public ::testing::Test {
protected:
    // Attaches a tagged recorder that writes to the shared trace, so lines from different
    // components come out in one order. The tag becomes the prefix of each line, as in "d.create".
    // The returned pointer is only for looking at the component; the object keeps it.
    Traced* Add(SceneObject* o, const std::string& tag) { return o->AddComponent<Traced>(&trace, tag); }
    Trace trace;  // outlives the scene, whose destruction still writes to it
    Scene scene;
};

// Each Take is compared with only the lines written since the one before, so the second Take below
// holds e's hooks and none of d's.
TEST_F(SceneObjectTest, AddComponentOnAnActiveObjectRunsCreateAndEnabledAtOnce) {
    SceneObject* o = scene.CreateObject("o");
    SceneObject* seenObject = nullptr;
    auto* d = o->AddComponent<Traced>(&trace, "d");
    EXPECT_EQ(trace.Take(), (Lines{"d.create", "d.enabled"}));
    EXPECT_EQ(d->GetSceneObjectPtr(), o);
    EXPECT_TRUE(d->IsEnabledInScene());

    // The component is attached when its OnCreate runs.
    auto e = std::make_unique<Traced>(&trace, "e");
    // The action has to be set before the component is handed over, because OnCreate runs inside
    // AddComponent; set afterwards, it would miss the "create" hook. It writes to a test local
    // only on "create", so the hooks that run later at teardown do not touch that local.
    e->action = [&](Traced& self, std::string_view hook) {
        if (hook == "create") seenObject = self.GetSceneObjectPtr();
    };
    o->AddComponent(std::move(e));
    EXPECT_EQ(seenObject, o);
    EXPECT_EQ(trace.Take(), (Lines{"e.create", "e.enabled"}));
}

// An inactive object anywhere above the component holds back OnCreate, not just OnEnabled. Both
// then run inside the SetActive call that first makes the holder active in the scene, and the
// first-frame hook follows in the next frame.
TEST_F(SceneObjectTest, CreationWaitsForTheFirstActivation) {
    struct Case {
        const char* name;
        int depth;  // how far below the inactive object the component sits
    };
    for (const Case& k : {Case{"created inactive", 0}, Case{"child of an inactive parent", 1},
                          Case{"grandchild of an inactive root", 2}}) {
        SCOPED_TRACE(k.name);
        SceneObject* top = scene.CreateObject("top");
        top->SetActive(false);
        SceneObject* holder = top;
        // Each turn hangs a new object under the last one, so depth 2 gives top > below > below
        // with the component on the lowest. Depth 0 leaves the component on the inactive object
        // itself.
        for (int i = 0; i < k.depth; ++i) holder = scene.CreateObject("below", &holder->GetTransform());
        Traced* c = Add(holder, "c");
        scene.Frame(FRAME);
        EXPECT_TRUE(trace.lines.empty());
        EXPECT_FALSE(c->IsEnabledInScene());

        // Only the top object is switched. The objects below were never inactive themselves, so
        // this one call makes the whole chain active.
        top->SetActive(true);
        EXPECT_EQ(trace.Take(), (Lines{"c.create", "c.enabled"}));
        scene.Frame(FRAME);
        EXPECT_EQ(trace.Take(), (Lines{"c.first", "c.physics", "c.frame", "c.after"}));
        // The cases share one scene and one trace. The old tree is destroyed and its closing hooks
        // are thrown away, so that the next case starts with an empty trace.
        SceneObject::Destroy(top);
        scene.Frame(FRAME);
        trace.Take();
    }
}

// A tree held by a unique_ptr belongs to no scene, so neither adding components nor switching a
// part off and on may run a hook. Adoption then runs create and enabled for the root before it
// goes on to the child.
TEST_F(SceneObjectTest, TemplatesOutsideTheSceneRunNoHookUntilAdopted) {
    auto tmpl = std::make_unique<SceneObject>("template");
    SceneObject* part = tmpl->AdoptChild(std::make_unique<SceneObject>("part"));
    Add(tmpl.get(), "root");
    Add(part, "part");
    part->SetActive(false);
    part->SetActive(true);
    EXPECT_TRUE(trace.lines.empty());

    // Ownership of the whole tree moves to the scene and tmpl is left empty, so nothing below may
    // go through it.
    scene.Adopt(std::move(tmpl));
    EXPECT_EQ(trace.Take(), (Lines{"root.create", "root.enabled", "part.create", "part.enabled"}));
}

// An object's own active flag is separate from whether it is active in the scene. Switching a
// parent off changes the second for its descendants and leaves the first alone, which is how
// reactivation knows to bring back b but not hidden.
TEST_F(SceneObjectTest, DeactivationDisablesTheSubtreeAndReactivationOnlyEnables) {
    SceneObject* a = scene.CreateObject("a");
    SceneObject* b = scene.CreateObject("b", &a->GetTransform());
    SceneObject* hidden = scene.CreateObject("hidden", &a->GetTransform());
    Add(a, "a");
    Add(b, "b");
    Add(hidden, "h");
    // Done before the first frame and the Take, so h's own disabled line is already out of the
    // trace when the parent is switched off.
    hidden->SetActive(false);
    scene.Frame(FRAME);
    trace.Take();

    a->SetActive(false);
    EXPECT_EQ(trace.Take(), (Lines{"a.disabled", "b.disabled"}));  // h was disabled already
    EXPECT_FALSE(b->IsActiveInScene());
    EXPECT_TRUE(b->IsSelfActive());
    scene.Frame(FRAME);
    EXPECT_TRUE(trace.lines.empty());

    // No second create and no second first-frame hook may appear: both belong to a component's
    // first activation, and later ones only enable.
    a->SetActive(true);
    EXPECT_EQ(trace.Take(), (Lines{"a.enabled", "b.enabled"}));  // hidden stays inactive
    scene.Frame(FRAME);
    // The hooks go phase by phase across the scene: every component gets its physics step before
    // any gets its frame hook, and every frame hook comes before the first "after".
    EXPECT_EQ(trace.Take(), (Lines{"a.physics", "b.physics", "a.frame", "b.frame", "a.after", "b.after"}));

    a->SetActive(true);  // no change, no hook
    b->SetActive(true);
    EXPECT_TRUE(trace.lines.empty());
}

// The outer SetActive(false) is still going through the components when a's hook switches the
// object on again. That inner call re-enables a, and the outer one must then notice that its work
// is out of date and stop. If it went on to b, the object would end up active with b disabled.
TEST_F(SceneObjectTest, AnOnDisabledThatReactivatesItsObjectLeavesEveryComponentEnabled) {
    SceneObject* o = scene.CreateObject("o");
    Traced* a = Add(o, "a");
    Add(o, "b");
    int routineSteps = 0;
    // The counter is passed as a parameter, not captured: a coroutine keeps its parameters, but a
    // lambda's captures live in the lambda object and not in the coroutine. The parameter is still
    // a reference, so routineSteps has to outlive the routine.
    auto ticker = [](int& n) -> Routine {
        for (;;) {
            co_await NextFrame();
            ++n;
        }
    };
    o->Find<Traced>()->StartRoutine(ticker(routineSteps));
    // Limits the reaction to the first OnDisabled. Without it the hook would switch the object on
    // again each time it is disabled.
    bool once = false;
    a->action = [&](Traced& self, std::string_view hook) {
        if (hook == "disabled" && !once) {
            once = true;
            self.GetSceneObject().SetActive(true);
        }
    };
    trace.Take();
    o->SetActive(false);
    EXPECT_EQ(trace.Take(), (Lines{"a.disabled", "a.enabled"}));  // b was never disabled
    EXPECT_TRUE(o->IsActiveInScene());
    scene.Frame(FRAME);
    EXPECT_EQ(trace.Only("frame"), (Lines{"a.frame", "b.frame"}));
    EXPECT_EQ(routineSteps, 0);  // a's routine stopped with its OnDisabled
    a->action = nullptr;         // it refers to this test's locals
}

// The component's own enabled flag and the object's activation are separate conditions. Activating
// the object is enough for OnCreate, while OnEnabled, the first-frame hook and the frame hooks
// also need the component to be enabled.
TEST_F(SceneObjectTest, DisabledComponentsGetNoFrameHooksAndFirstFrameWaitsForEnabling) {
    SceneObject* o = scene.CreateObject("o");
    // The object is switched off before the component is added, so that the component can be
    // disabled before any hook has run. On an active object, create and enabled would both have
    // run inside Add.
    o->SetActive(false);
    Traced* c = Add(o, "c");
    c->SetEnabled(false);
    o->SetActive(true);
    EXPECT_EQ(trace.Take(), (Lines{"c.create"}));  // created, but not enabled
    scene.Frame(FRAME);
    EXPECT_TRUE(trace.lines.empty());

    c->SetEnabled(true);
    EXPECT_EQ(trace.Take(), (Lines{"c.enabled"}));
    scene.Frame(FRAME);
    EXPECT_EQ(trace.Take(), (Lines{"c.first", "c.physics", "c.frame", "c.after"}));
    c->SetEnabled(false);
    // The second call changes nothing, so only one disabled line is expected.
    c->SetEnabled(false);
    EXPECT_EQ(trace.Take(), (Lines{"c.disabled"}));
    scene.Frame(FRAME);
    EXPECT_TRUE(trace.lines.empty());
}

// Destruction has two stages. Destroy takes the subtree out of its parent and out of the look-ups
// at once, but the objects stay in memory and their hooks wait for the end of the next frame.
TEST_F(SceneObjectTest, DestroyingAnObjectDetachesAtOnceAndDestroysAtTheFrameEnd) {
    SceneObject* parent = scene.CreateObject("parent");
    SceneObject* child = scene.CreateObject("child", &parent->GetTransform());
    SceneObject* grandchild = scene.CreateObject("grandchild", &child->GetTransform());
    Add(child, "c");
    Add(grandchild, "g");
    // The Refs show when the objects really go: they still hold after Destroy and turn empty once
    // the frame has ended. The raw pointers can be used only up to that point.
    Ref<SceneObject> childRef(child);
    Ref<Traced> gRef(grandchild->Find<Traced>());
    scene.Frame(FRAME);
    trace.Take();

    SceneObject::Destroy(child);
    EXPECT_EQ(parent->ChildCount(), 0u);
    EXPECT_EQ(parent->GetTransform().Find("child"), nullptr);
    // The true asks for inactive objects as well, so an empty answer means the subtree is detached
    // and not merely inactive.
    EXPECT_EQ(parent->FindInDescendants<Traced>(true), nullptr);
    EXPECT_EQ(scene.Find<Traced>(true), nullptr);
    EXPECT_TRUE(child->IsBeingDestroyed());
    EXPECT_FALSE(grandchild->IsActiveInScene());
    EXPECT_TRUE(trace.lines.empty());  // nothing before the frame's end
    EXPECT_TRUE(childRef);

    scene.Frame(FRAME);
    // The detached subtree gets no physics or frame hook in this frame, only its closing hooks.
    // They go object by object from the top: child gets disabled and destroyed before grandchild
    // gets either.
    EXPECT_EQ(trace.Take(), (Lines{"c.disabled", "c.destroyed", "g.disabled", "g.destroyed"}));
    EXPECT_FALSE(childRef);
    EXPECT_FALSE(gRef);
    EXPECT_EQ(scene.PendingDestroyCount(), 0u);
}

// A component destroyed on its own stays in memory until the frame's end, but look-ups skip it at
// once and it no longer counts as enabled, even though its OnDisabled has not run yet.
TEST_F(SceneObjectTest, DestroyingAComponentHidesItAtOnce) {
    SceneObject* o = scene.CreateObject("o");
    Traced* a = Add(o, "a");
    Traced* b = Add(o, "b");
    Ref<Traced> aRef(a);
    scene.Frame(FRAME);
    trace.Take();

    SceneObject::Destroy(a);
    EXPECT_EQ(o->Find<Traced>(), b);
    EXPECT_TRUE(a->IsBeingDestroyed());
    EXPECT_FALSE(a->IsEnabledInScene());
    scene.Frame(FRAME);
    // a takes no part in the frame's phases. Its two closing hooks come after b's last hook
    // because pending destruction is carried out once the phases are over.
    EXPECT_EQ(trace.Take(), (Lines{"b.physics", "b.frame", "b.after", "a.disabled", "a.destroyed"}));
    EXPECT_FALSE(aRef);
    EXPECT_EQ(o->ComponentCount(), 2u);  // the transform and b
}

// Covers a hook that destroys a component whose turn is still to come, and one that destroys its
// own component. In both cases the component must stay in memory until the frame's end, because
// the loop that calls the hooks is still running.
TEST_F(SceneObjectTest, DestroyingInsideHooksStopsLaterCallbacksAtOnce) {
    SceneObject* first = scene.CreateObject("first");
    SceneObject* second = scene.CreateObject("second");
    Traced* killer = Add(first, "k");
    Traced* victim = Add(second, "v");
    Traced* self = Add(second, "s");
    scene.Frame(FRAME);
    trace.Take();

    killer->action = [&](Traced&, std::string_view hook) {
        if (hook == "frame") SceneObject::Destroy(victim);
    };
    self->action = [](Traced& me, std::string_view hook) {
        if (hook == "frame") SceneObject::Destroy(&me);
    };
    scene.Frame(FRAME);
    // All three get physics, as nothing has been destroyed by then. k's frame hook destroys v, so
    // v.frame is missing; s gets its frame hook and destroys itself, so s.after is missing. The
    // closing hooks follow in the order of the requests, v and then s.
    EXPECT_EQ(trace.Take(), (Lines{"k.physics", "v.physics", "s.physics", "k.frame", "s.frame", "k.after",
                                   "v.disabled", "v.destroyed", "s.disabled", "s.destroyed"}));
}

// a's OnDestroyed asks for b while pending objects are already being worked through. The request
// has to be served in the same pass, so one frame must end with no roots and nothing pending.
TEST_F(SceneObjectTest, DestructionHooksMayDestroyMoreInTheSameFrame) {
    SceneObject* a = scene.CreateObject("a");
    SceneObject* b = scene.CreateObject("b");
    Traced* ca = Add(a, "a");
    Add(b, "b");
    ca->action = [&](Traced&, std::string_view hook) {
        if (hook == "destroyed") SceneObject::Destroy(b);
    };
    SceneObject::Destroy(a);
    SceneObject::Destroy(a);  // twice: no second set of hooks
    scene.Frame(FRAME);
    // Only picks out one kind of hook. The full trace would also hold the hooks b receives in this
    // frame, since b is still alive until a's destruction reaches it.
    EXPECT_EQ(trace.Only("disabled"), (Lines{"a.disabled", "b.disabled"}));
    EXPECT_EQ(trace.Only("destroyed"), (Lines{"a.destroyed", "b.destroyed"}));
    EXPECT_EQ(scene.RootCount(), 0u);
    EXPECT_EQ(scene.PendingDestroyCount(), 0u);
}

// The child is detached and queued first, then the parent, then the child is asked for again. It
// must not be reached a second time, either through the parent or through the repeated request.
// The hooks follow the order of the requests, so c comes before p.
TEST_F(SceneObjectTest, ParentAndChildDestroyedTogetherGetTheirHooksOnce) {
    SceneObject* parent = scene.CreateObject("parent");
    SceneObject* child = scene.CreateObject("child", &parent->GetTransform());
    Add(parent, "p");
    Add(child, "c");
    SceneObject::Destroy(child);
    SceneObject::Destroy(parent);
    SceneObject::Destroy(child);
    scene.Frame(FRAME);
    EXPECT_EQ(trace.Only("destroyed"), (Lines{"c.destroyed", "p.destroyed"}));
    EXPECT_EQ(trace.Only("disabled").size(), 2u);
}

// The children x, y and z die with their root, and y's hook asks for x in the middle of that walk.
// If x left the child list at that moment, z would move from index 2 to index 1, and a walk going
// on to index 2 would miss z's hooks. x has had its own hooks by then and must not get them twice.
TEST_F(SceneObjectTest, AHookThatDestroysASiblingInADyingTreeLetsNoObjectEscapeItsHooks) {
    SceneObject* root = scene.CreateObject("root");
    SceneObject* x = scene.CreateObject("x", &root->GetTransform());
    SceneObject* y = scene.CreateObject("y", &root->GetTransform());
    SceneObject* z = scene.CreateObject("z", &root->GetTransform());
    Add(x, "x");
    Add(y, "y")->action = [&](Traced&, std::string_view hook) {
        if (hook == "destroyed") SceneObject::Destroy(x);  // an earlier sibling
    };
    Add(z, "z");
    SceneObject::Destroy(root);
    scene.Frame(FRAME);
    EXPECT_EQ(trace.Only("destroyed"), (Lines{"x.destroyed", "y.destroyed", "z.destroyed"}));
}

// Clear has to go on until nothing is left, because an OnDestroyed hook may create a new root. One
// pass over the roots that existed at the start would leave "late" behind.
TEST_F(SceneObjectTest, ClearDestroysEverythingIncludingWhatDestructionHooksCreate) {
    SceneObject* a = scene.CreateObject("a");
    SceneObject* inactive = scene.CreateObject("inactive", &a->GetTransform());
    Add(a, "a")->action = [&](Traced&, std::string_view hook) {
        if (hook == "destroyed") Add(scene.CreateObject("late"), "late");
    };
    Add(inactive, "i");
    // This runs i's disabled hook now. The Take below removes that line, so Clear has only the
    // destroyed hook left to run for i.
    inactive->SetActive(false);
    Ref<SceneObject> aRef(a);
    trace.Take();

    scene.Clear();
    EXPECT_EQ(scene.RootCount(), 0u);
    EXPECT_EQ(scene.PendingDestroyCount(), 0u);
    EXPECT_FALSE(aRef);
    // late comes last, since it does not exist until a's OnDestroyed creates it. i is inactive and
    // still gets its destroyed hook, because it had been created.
    EXPECT_EQ(trace.Only("destroyed"), (Lines{"a.destroyed", "i.destroyed", "late.destroyed"}));
    EXPECT_EQ(trace.Only("disabled"), (Lines{"a.disabled", "late.disabled"}));  // i was never enabled
    scene.Frame(FRAME);  // an empty scene runs
}

// Clear is called by a hook of an object that it destroys, so that object cannot be freed on the
// spot. The rest of the frame is dropped: b gets no frame hook, neither gets "after", and the
// closing hooks run at the frame's end.
TEST_F(SceneObjectTest, ClearFromInsideAHookFinishesAtTheFrameEnd) {
    SceneObject* a = scene.CreateObject("a");
    SceneObject* b = scene.CreateObject("b");
    Traced* ca = Add(a, "a");
    Add(b, "b");
    scene.Frame(FRAME);
    trace.Take();
    ca->action = [&](Traced&, std::string_view hook) {
        if (hook == "frame") scene.Clear();
    };
    scene.Frame(FRAME);
    EXPECT_EQ(trace.Take(), (Lines{"a.physics", "b.physics", "a.frame", "a.disabled", "a.destroyed", "b.disabled",
                                   "b.destroyed"}));
    EXPECT_EQ(scene.RootCount(), 0u);
}

// Refused requests must leave the objects as they were. A wrong call gets an error message, or
// null back where an object would be returned, and the scene still runs a frame with its one root.
TEST_F(SceneObjectTest, BadDestroyRequestsAreRefusedWithAMessage) {
    SceneObject* o = scene.CreateObject("o");
    auto tmpl = std::make_unique<SceneObject>("template");
    SceneObject* part = tmpl->AdoptChild(std::make_unique<SceneObject>("part"));
    Ref<SceneObject> partRef(part);
    LogCapture log;

    // Destroy takes either an object or a component, so a bare nullptr would be ambiguous; each
    // cast picks one overload.
    SceneObject::Destroy(static_cast<SceneObject*>(nullptr));
    SceneObject::Destroy(static_cast<Component*>(nullptr));
    // The transform is itself a component, but every object needs one, so it cannot be destroyed
    // separately.
    SceneObject::Destroy(&o->GetTransform());
    EXPECT_EQ(log.Count(LogLevel::ERROR, "transform"), 1);
    // The unique_ptr here owns the template. Destroying it through the scene's path would leave
    // that pointer to delete it a second time.
    SceneObject::Destroy(tmpl.get());
    EXPECT_EQ(log.Count(LogLevel::ERROR, "outside any scene"), 1);
    EXPECT_EQ(tmpl->ChildCount(), 1u);

    SceneObject::Destroy(part);  // a template's part goes at once: no frame will come for it
    EXPECT_EQ(tmpl->ChildCount(), 0u);
    EXPECT_FALSE(partRef);

    EXPECT_EQ(scene.Adopt(nullptr), nullptr);
    EXPECT_EQ(o->AdoptChild(nullptr), nullptr);
    // One message for each of the two calls above, Scene::Adopt and SceneObject::AdoptChild.
    EXPECT_EQ(log.Count(LogLevel::ERROR, "no object was given"), 2);
    scene.Frame(FRAME);
    EXPECT_EQ(scene.RootCount(), 1u);
}

// Does nothing by itself. The id tells which instance a look-up returned.
class Marker : public Component {
public:
    int id = 0;
};
// Derived from Marker so that a look-up for Marker has to find it too, while one for OtherMarker
// must pass over plain Markers.
class OtherMarker : public Marker {};

// The tree is root > a > a1 and root > b. Markers sit on a1 (11) and b (2 and 3), so the id that
// comes back shows which way a search went and whether it skipped inactive objects.
TEST_F(SceneObjectTest, LookUpsGoSelfFirstThenDepthFirstOrUpwards) {
    SceneObject* root = scene.CreateObject("root");
    SceneObject* a = scene.CreateObject("a", &root->GetTransform());
    SceneObject* a1 = scene.CreateObject("a1", &a->GetTransform());
    SceneObject* b = scene.CreateObject("b", &root->GetTransform());
    a->AddComponent<Traced>();  // no marker on a itself
    a1->AddComponent<Marker>()->id = 11;
    b->AddComponent<Marker>()->id = 2;
    b->AddComponent<OtherMarker>()->id = 3;

    EXPECT_EQ(root->FindInDescendants<Marker>()->id, 11);  // a's subtree before b
    a->SetActive(false);
    EXPECT_EQ(root->FindInDescendants<Marker>()->id, 2);
    EXPECT_EQ(root->FindInDescendants<Marker>(true)->id, 11);
    // a1 is not inactive itself, but its parent is. It therefore counts as inactive and its own
    // marker is passed over; a and root carry none.
    EXPECT_EQ(a1->FindInAncestors<Marker>(), nullptr);  // inactive objects are skipped
    EXPECT_EQ(a1->FindInAncestors<Marker>(true)->id, 11);

    std::vector<Marker*> all;
    // With a inactive, a1's marker is left out and the two on b come in the order they were added.
    // The OtherMarker is included because it is a Marker. The scene-wide search below includes
    // inactive objects and so finds all 3.
    root->FindAllInDescendants(all);
    ASSERT_EQ(all.size(), 2u);
    EXPECT_EQ(all[0]->id, 2);
    EXPECT_EQ(all[1]->id, 3);
    all.clear();
    scene.FindAll(all, true);
    EXPECT_EQ(all.size(), 3u);
    a->SetActive(true);

    // The same look-ups from a component.
    Traced* onA = a->Find<Traced>();
    EXPECT_EQ(onA->Find<Marker>(), nullptr);
    EXPECT_EQ(onA->FindInDescendants<Marker>()->id, 11);
    EXPECT_EQ(onA->FindInAncestors<Traced>(), onA);
    EXPECT_EQ(b->Find<OtherMarker>()->id, 3);
    EXPECT_EQ(b->Find<Marker>()->id, 2);
    // This component was never attached to an object. A look-up from it must give null and not
    // reach for an object that is not there.
    Traced detached;
    EXPECT_EQ(detached.Find<Marker>(), nullptr);
    EXPECT_EQ(detached.FindInDescendants<Marker>(), nullptr);
}

// Something a component can be besides a component: this base sits at an offset inside it, so
// a look-up that got the offset wrong would hand back a pointer into the wrong bytes.
class Pickable {
public:
    virtual ~Pickable() = default;
    int weight = 7;
};
// Has two bases with data, so converting it to Pickable moves the pointer. A look-up by Pickable
// must return the moved address, not the component's own.
class PickableMarker : public Marker, public Pickable {};
// A Pickable that is not a Marker. On the object named "pickable" it is added first, so a look-up
// for Marker has to step over it to reach the one with id 5.
class HeavyPickable : public Component, public Pickable {};

// The yardstick for Find: it goes through the components in order with a plain dynamic_cast each
// time and remembers nothing, so its answer cannot depend on earlier look-ups.
template <class T> T* FirstByLanguageCast(const SceneObject& o) {
    for (size_t i = 0; i < o.ComponentCount(); ++i)
        if (auto* t = dynamic_cast<T*>(&o.ComponentAt(i))) return t;
    return nullptr;
}

TEST_F(SceneObjectTest, LookUpsByTypeAgreeWithTheLanguageCastOnEveryAsking) {
    // Objects whose components are of, contain or lack each looked-for type, in varying order.
    SceneObject* plain = scene.CreateObject("plain");
    plain->AddComponent<Traced>();
    SceneObject* marked = scene.CreateObject("marked");
    marked->AddComponent<Traced>();
    marked->AddComponent<OtherMarker>()->id = 4;
    SceneObject* pickable = scene.CreateObject("pickable");
    pickable->AddComponent<HeavyPickable>()->weight = 9;
    pickable->AddComponent<PickableMarker>()->id = 5;
    SceneObject* both = scene.CreateObject("both");
    both->AddComponent<PickableMarker>()->weight = 3;
    both->AddComponent<Marker>();
    const std::vector<SceneObject*> objects{plain, marked, pickable, both};
    // Makes sure that the Pickable part really sits at another address; otherwise the comparisons
    // below could not catch a wrong offset. The casts to void* compare the bare addresses, since
    // comparing the typed pointers would first convert one to the other's type.
    ASSERT_NE(static_cast<void*>(both->Find<Pickable>()), static_cast<void*>(both->Find<PickableMarker>()));

    // The first asking fills the memo, the later ones read it.
    auto agree = [&]<class T>(const char* type) {
        for (int asking = 0; asking < 3; ++asking)
            for (SceneObject* o : objects) {
                EXPECT_EQ(o->Find<T>(), FirstByLanguageCast<T>(*o)) << type << " on " << o->Name();
                std::vector<T*> all;
                // Find stops at its first match, so FindAll is checked as well: a wrong memory of
                // a later component's type would show only there.
                o->FindAll(all);
                std::vector<T*> expected;
                for (size_t i = 0; i < o->ComponentCount(); ++i)
                    if (auto* t = dynamic_cast<T*>(&o->ComponentAt(i))) expected.push_back(t);
                EXPECT_EQ(all, expected) << type << " on " << o->Name();
            }
    };
    agree.operator()<Component>("Component");
    agree.operator()<Transform>("Transform");
    agree.operator()<Traced>("Traced");
    agree.operator()<Marker>("Marker");
    agree.operator()<OtherMarker>("OtherMarker");
    agree.operator()<Pickable>("Pickable");
    agree.operator()<PickableMarker>("PickableMarker");
    agree.operator()<HeavyPickable>("HeavyPickable");
    // both has its PickableMarker, with weight 3, as its only Pickable. On pickable the
    // HeavyPickable was added first, so its 9 is found and not the PickableMarker's default 7.
    EXPECT_EQ(both->Find<Pickable>()->weight, 3);
    EXPECT_EQ(pickable->Find<Pickable>()->weight, 9);
    EXPECT_EQ(pickable->Find<Marker>()->id, 5);

    // A memo too small for the concrete types met still answers right: past its slots it
    // casts the slow way.
    using TinyMemo = detail::ComponentCast<Pickable, 2>;
    for (int asking = 0; asking < 2; ++asking)
        for (SceneObject* o : objects)
            for (size_t i = 0; i < o->ComponentCount(); ++i) {
                Component* c = &o->ComponentAt(i);
                EXPECT_EQ(TinyMemo::From(c), dynamic_cast<Pickable*>(c)) << o->Name() << " component " << i;
            }
    // The objects hold six concrete types: Transform, Traced, OtherMarker, HeavyPickable,
    // PickableMarker and Marker. Only two fit, and the count must stop at 2 while the other four
    // still get right answers.
    EXPECT_EQ(TinyMemo::Remembered(), 2u);
}

// The scene-wide notices follow the same rule as the frame hooks: a component on an inactive
// object hears none of them. The earlier Take removes the lines from setting up and from switching
// "off" off.
TEST_F(SceneObjectTest, FocusPauseAndQuitReachActiveEnabledComponents) {
    SceneObject* a = scene.CreateObject("a");
    SceneObject* off = scene.CreateObject("off");
    Add(a, "a");
    Add(off, "off");
    off->SetActive(false);
    trace.Take();
    scene.NotifyFocusChanged(false);
    scene.NotifyPauseChanged(true);
    scene.NotifyPauseChanged(false);
    scene.NotifyFocusChanged(true);
    scene.NotifyQuit();
    EXPECT_EQ(trace.Take(), (Lines{"a.blur", "a.pause", "a.resume", "a.focus", "a.quit"}));
}

}  // namespace
