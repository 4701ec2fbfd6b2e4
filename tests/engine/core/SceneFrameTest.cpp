// The frame loop: the order of hooks, systems and routines within a frame, the order of
// components (scene order, then creation order), and components that appear during a pass.
#include <gtest/gtest.h>

#include "CoreTestKit.h"
#include "engine/core/Routine.h"
#include "engine/core/Transform.h"

using namespace engine;
using coretest::Trace;
using coretest::Traced;
using coretest::TracedSystem;
using Lines = std::vector<std::string>;

namespace {

constexpr float ONE_STEP = 0.02f;  // exactly one physics step of game time

// One turn of the loop spans one frame: "routine.next" comes after the OnFrame hooks and
// "routine.end" after rendering. Started during a frame, it first waits for the next one, so the
// starting frame records neither line.
Routine Probe(Trace& t) {
    for (;;) {
        co_await NextFrame();
        t.Add("routine.next");
        co_await EndOfFrame();
        t.Add("routine.end");
    }
}

class SceneFrameTest : public ::testing::Test {
protected:
    SceneFrameTest() { scene.AddSystem(&system); }
    // Creating and enabling happen inside this call, so on an active object both lines are in the
    // trace before a frame has run.
    Traced* Add(SceneObject* o, const std::string& tag) { return o->AddComponent<Traced>(&trace, tag); }
    // The system outlives the scene: the scene's destruction still calls it.
    Trace trace;
    TracedSystem system{trace};
    Scene scene;
};

TEST_F(SceneFrameTest, HooksSystemsAndRoutinesRunInTheFrameOrder) {
    // Created out of scene order on purpose: A, C, then B under A; c is added before a2.
    SceneObject* a = scene.CreateObject("A");
    SceneObject* c = scene.CreateObject("C");
    SceneObject* b = scene.CreateObject("B", &a->GetTransform());
    Traced* a1 = Add(a, "a1");
    Traced* cc = Add(c, "c");
    Add(a, "a2");
    Add(b, "b");
    EXPECT_EQ(trace.Take(), (Lines{"a1.create", "a1.enabled", "c.create", "c.enabled", "a2.create", "a2.enabled",
                                   "b.create", "b.enabled"}));
    a1->action = [&](Traced& self, std::string_view hook) {
        if (hook == "first") self.StartRoutine(Probe(trace));
    };

    scene.Frame(ONE_STEP);
    // Scene order is depth first: B, a child of A, comes before C although it was created later,
    // and A's two components keep the order in which they were added.
    EXPECT_EQ(trace.Take(), (Lines{"sys.input",                                                 //
                                   "a1.first", "a2.first", "b.first", "c.first",                //
                                   "a1.physics", "a2.physics", "b.physics", "c.physics",        //
                                   "sys.physics",                                               //
                                   "a1.frame", "a2.frame", "b.frame", "c.frame",                //
                                   "a1.after", "a2.after", "b.after", "c.after",                //
                                   "sys.render"}));

    // Destruction requested in the after pass is carried out behind rendering and the end-of-frame
    // routines, so c's last lines close the trace.
    cc->action = [](Traced& self, std::string_view hook) {
        if (hook == "after") SceneObject::Destroy(&self.GetSceneObject());
    };
    // 0.04 s of game time holds two 0.02 s steps, so the physics hooks run twice, each round
    // closed by the system's own physics call, while the other hooks run once.
    scene.Frame(2 * ONE_STEP);
    EXPECT_EQ(trace.Take(), (Lines{"sys.input",                                                 //
                                   "a1.physics", "a2.physics", "b.physics", "c.physics",        //
                                   "sys.physics",                                               //
                                   "a1.physics", "a2.physics", "b.physics", "c.physics",        //
                                   "sys.physics",                                               //
                                   "a1.frame", "a2.frame", "b.frame", "c.frame",                //
                                   "routine.next",                                              //
                                   "a1.after", "a2.after", "b.after", "c.after",                //
                                   "sys.render",                                                //
                                   "routine.end",                                               //
                                   "sys.beforeDestroy", "c.disabled", "c.destroyed"}));
}

TEST_F(SceneFrameTest, SiblingOrderDecidesTheCallOrder) {
    SceneObject* a = scene.CreateObject("A");
    SceneObject* b = scene.CreateObject("B");
    SceneObject* a1 = scene.CreateObject("A1", &a->GetTransform());
    SceneObject* a2 = scene.CreateObject("A2", &a->GetTransform());
    // Added in an order that differs from the scene's, so creation order alone could not give the
    // expected lines.
    Add(a2, "a2");
    Add(a1, "a1");
    Add(b, "b");
    Add(a, "a");
    scene.Frame(ONE_STEP);
    trace.lines.clear();

    scene.Frame(ONE_STEP);
    EXPECT_EQ(trace.Only("frame"), (Lines{"a.frame", "a1.frame", "a2.frame", "b.frame"}));
    trace.lines.clear();

    // Indexes count among siblings: B moves ahead of A at the root, and A2 ahead of A1 under A.
    b->GetTransform().SetSiblingIndex(0);
    a2->GetTransform().SetSiblingIndex(0);
    scene.Frame(ONE_STEP);
    EXPECT_EQ(trace.Only("frame"), (Lines{"b.frame", "a.frame", "a2.frame", "a1.frame"}));
    trace.lines.clear();

    // Moving A1 under B changes its place without creating anything: depth first now gives B, A1,
    // then A with A2.
    a1->GetTransform().SetParent(&b->GetTransform());
    scene.Frame(ONE_STEP);
    EXPECT_EQ(trace.Only("frame"), (Lines{"b.frame", "a1.frame", "a.frame", "a2.frame"}));
}

TEST_F(SceneFrameTest, ComponentsAddedDuringAPassAreCalledFromTheNextPass) {
    SceneObject* host = scene.CreateObject("host");
    Traced* adder = Add(host, "adder");
    scene.Frame(ONE_STEP);
    trace.Take();

    struct Case {
        const char* hook;  // the pass during which the new component is added
        Lines sameFrame;   // what the new component receives in that frame
        Lines nextFrame;   // and in the next one
    };
    const Lines steady = {"n.physics", "n.frame", "n.after"};
    const Lines starting = {"n.first", "n.physics", "n.frame", "n.after"};
    // The first hook precedes the other per-frame hooks. Added during physics, n gets it before
    // the frame pass of the same frame, so the next frame has none; added during the frame or
    // after pass, it waits for the next frame, and misses the after pass even when that is still
    // to come.
    const Case cases[] = {
        {"physics", {"n.create", "n.enabled", "n.first", "n.frame", "n.after"}, steady},
        {"frame", {"n.create", "n.enabled"}, starting},
        {"after", {"n.create", "n.enabled"}, starting},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.hook);
        // Two physics steps call the hook twice in one frame; the flag keeps it to one new
        // component.
        bool added = false;
        adder->action = [&](Traced& self, std::string_view hook) {
            if (hook == k.hook && !added) {
                added = true;
                self.GetSceneObject().AddComponent<Traced>(&trace, "n");
            }
        };
        scene.Frame(2 * ONE_STEP);  // two physics steps: the second must not call n yet
        std::vector<std::string> mine;
        for (auto& l : trace.Take())
            if (l.rfind("n.", 0) == 0) mine.push_back(l);
        EXPECT_EQ(mine, k.sameFrame);

        scene.Frame(ONE_STEP);
        mine.clear();
        for (auto& l : trace.Take())
            if (l.rfind("n.", 0) == 0) mine.push_back(l);
        EXPECT_EQ(mine, k.nextFrame);
        // The lambda refers to `k` and `added`, which end with this pass of the loop, so it has to
        // be removed before they do.
        adder->action = nullptr;
        std::vector<Traced*> all;
        host->FindAll(all);
        for (Traced* t : all)
            if (t != adder) SceneObject::Destroy(t);
        // Destruction is carried out at the end of a frame; this one clears the added component
        // away, so the next case starts with the adder alone.
        scene.Frame(ONE_STEP);
        trace.Take();
    }
}

TEST_F(SceneFrameTest, AnObjectActivatedDuringAPassJoinsFromTheNextPass) {
    SceneObject* late = scene.CreateObject("late");  // first in scene order
    SceneObject* switcher = scene.CreateObject("switcher");
    Add(late, "l");
    Add(switcher, "s")->action = [&](Traced&, std::string_view hook) {
        if (hook == "frame") late->SetActive(true);
    };
    // Gives both components their first call. Having had it, `l` can join the after pass of the
    // very frame that enables it again, where a newly made component would wait for the next
    // frame.
    scene.Frame(ONE_STEP);
    late->SetActive(false);
    trace.Take();

    scene.Frame(ONE_STEP);
    EXPECT_EQ(trace.Take(), (Lines{"sys.input", "s.physics", "sys.physics", "s.frame", "l.enabled", "l.after",
                                   "s.after", "sys.render"}));
}

TEST_F(SceneFrameTest, ASystemAddingAComponentAtInputGetsItCalledThisFrame) {
    struct Spawner : SceneSystem {
        Scene* scene = nullptr;
        Trace* trace = nullptr;
        bool done = false;
        void OnInput() override {
            if (done) return;
            done = true;
            scene->CreateObject("spawned")->AddComponent<Traced>(trace, "x");
        }
    } spawner;
    spawner.scene = &scene;
    spawner.trace = &trace;
    scene.AddSystem(&spawner);
    scene.Frame(ONE_STEP);
    // The spawner is a local and ends before the fixture's scene, so it has to be unregistered
    // here.
    scene.RemoveSystem(&spawner);
    EXPECT_EQ(trace.Take(), (Lines{"sys.input", "x.create", "x.enabled", "x.first", "x.physics", "sys.physics",
                                   "x.frame", "x.after", "sys.render"}));
}

// Components that use only some of the per-frame hooks, among ones that use them all: the scene
// stops calling a hook a type leaves empty, and that must never cost a call a type does use,
// through later frames, a deactivation and an inherited override.
struct FrameOnly : Component {
    Trace* trace = nullptr;
    std::string tag;
    FrameOnly(Trace* t, std::string name) : trace(t), tag(std::move(name)) {}
    void OnFrame() override { trace->Add(tag + ".frame"); }
};
// Has no OnFrame of its own: the scene must see that the inherited one is in use and keep calling
// it.
struct InheritsFrame : FrameOnly {
    using FrameOnly::FrameOnly;
};
struct PhysicsAndAfter : Component {
    Trace* trace = nullptr;
    std::string tag;
    PhysicsAndAfter(Trace* t, std::string name) : trace(t), tag(std::move(name)) {}
    void OnPhysicsStep() override { trace->Add(tag + ".physics"); }
    void OnAfterFrame() override { trace->Add(tag + ".after"); }
};

TEST_F(SceneFrameTest, HooksATypeLeavesEmptyAreDroppedWithoutLosingTheUsedOnes) {
    SceneObject* a = scene.CreateObject("A");
    SceneObject* b = scene.CreateObject("B");
    a->AddComponent<FrameOnly>(&trace, "f");
    Add(a, "t");
    a->AddComponent<PhysicsAndAfter>(&trace, "p");
    b->AddComponent<InheritsFrame>(&trace, "i");
    b->AddComponent<Component>();  // uses nothing
    trace.Take();
    // f and i appear only in the frame pass and p only in physics and after, while the plain
    // Component leaves no line; t uses all three passes.
    const Lines everyFrame{"sys.input", "t.physics", "p.physics", "sys.physics", "f.frame", "t.frame", "i.frame",
                           "t.after", "p.after", "sys.render"};
    scene.Frame(ONE_STEP);
    EXPECT_EQ(trace.Only("first"), Lines{"t.first"});
    trace.Take();
    for (int frame = 0; frame < 3; ++frame) {
        scene.Frame(ONE_STEP);
        EXPECT_EQ(trace.Take(), everyFrame) << "frame " << frame;
    }
    // Rebuilt lists keep what was learnt and still hold every component that uses a hook.
    b->SetActive(false);
    // Switching B off and on takes i out and brings it back; the next frame must match the earlier
    // ones line for line.
    b->SetActive(true);
    trace.Take();
    scene.Frame(ONE_STEP);
    EXPECT_EQ(trace.Take(), everyFrame);
}

TEST(SceneSystems, RegisteringASystemTwiceIsAProgrammerError) {
    // In this style the death test's child process runs the test program afresh up to the checked
    // statement, instead of going on from a bare fork.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    struct Counter : SceneSystem {
        int inputs = 0;
        void OnInput() override { ++inputs; }
    } counter;
    Scene scene;
    scene.AddSystem(&counter);
    // With assertions on, only the child process makes the second call. In an NDEBUG build the
    // macro simply runs it in this process, so the single input call expected next also shows that
    // a repeated registration adds no second entry.
    EXPECT_DEBUG_DEATH(scene.AddSystem(&counter), "registered already");
    scene.Frame(ONE_STEP);
    EXPECT_EQ(counter.inputs, 1) << "one entry, called once a frame";
    scene.RemoveSystem(&counter);
    scene.RemoveSystem(&counter);  // leaving twice is harmless
    scene.Frame(ONE_STEP);
    EXPECT_EQ(counter.inputs, 1);
}

}  // namespace
