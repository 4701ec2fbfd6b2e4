// Timed routines: the waits (frames, end of frame, game and real seconds, predicates), nesting,
// stopping (explicitly, by deactivation, by destruction, from inside) and the locals' lifetime.
#include <gtest/gtest.h>

#include <stdexcept>

#include "CoreTestKit.h"
#include "engine/core/Log.h"
#include "engine/core/Routine.h"
#include "engine/core/Transform.h"
#include "support/AllocationCounter.h"

using namespace engine;
using coretest::Trace;
using coretest::Traced;
using Lines = std::vector<std::string>;

namespace {

/// Counts its own destruction: tells whether a stopped routine's locals were destructed.
struct Guard {
    // Borrowed, not owned: the int belongs to the test and has to outlive each coroutine frame
    // that holds this guard.
    int* destroyed;
    explicit Guard(int* d) : destroyed(d) {}
    Guard(const Guard&) = delete;
    ~Guard() { ++*destroyed; }
};

// Has no end, so it stays with the scheduler until something stops it. The reference is kept in
// the coroutine frame, so the caller's int must live as long as the routine can still be resumed.
Routine CountFrames(int& resumes) {
    for (;;) {
        co_await NextFrame();
        ++resumes;
    }
}

// Writes the frame number at the moment the wait ends and leaves the int alone until then; callers
// preset it to -1 to tell a pending wait from one that is over.
Routine Seconds(double seconds, bool real, int& doneAtFrame) {
    if (real) co_await WaitRealSeconds(seconds);
    else co_await WaitSeconds(seconds);
    doneAtFrame = static_cast<int>(Time::FrameCount());
}

Routine Leaf(Trace& t, int* destroyed) {
    Guard g(destroyed);
    t.Add("leaf.start");
    co_await NextFrame();
    t.Add("leaf.end");
}
// Waits twice, once in each leaf, so a chain started through Outer needs two frames to finish.
// Such a chain makes four guards: Outer's, this one, and one for each leaf.
Routine Middle(Trace& t, int* destroyed) {
    Guard g(destroyed);
    t.Add("middle.start");
    co_await Leaf(t, destroyed);
    t.Add("middle.between");
    co_await Leaf(t, destroyed);
    t.Add("middle.end");
}
Routine Outer(Trace& t, int* destroyed) {
    Guard g(destroyed);
    t.Add("outer.start");
    co_await Middle(t, destroyed);
    t.Add("outer.end");
}

// The co_return is what makes this a coroutine although it waits for nothing; without it the body
// would be a plain function that returns no Routine.
Routine Instant(Trace& t) {
    t.Add("instant");
    co_return;
}
Routine AwaitsInstant(Trace& t) {
    co_await Instant(t);
    t.Add("after instant");
    co_await NextFrame();
    t.Add("next");
}

class RoutineTest : public ::testing::Test {
public:  // the tables of cases below reach into the fixture
    RoutineTest() {
        host = scene.CreateObject("host");
        owner = host->AddComponent<Traced>();  // untraced: the trace holds only the routines' lines
    }
    Trace trace;
    Scene scene;
    SceneObject* host = nullptr;
    Traced* owner = nullptr;
};

TEST_F(RoutineTest, NextFrameResumesOncePerFrame) {
    int resumes = 0;
    EXPECT_NE(owner->StartRoutine(CountFrames(resumes)), 0u);
    EXPECT_EQ(resumes, 0);  // ran up to its first wait
    for (int i = 0; i < 5; ++i) scene.Frame(0.016f);
    EXPECT_EQ(resumes, 5);
    EXPECT_EQ(scene.Routines().CountFor(owner), 1u);
}

// Records of finished routines go back to the scheduler's spares; room for every record is made
// where one is made, so the frame in which a whole burst of routines finishes allocates nothing.
TEST_F(RoutineTest, AFrameInWhichManyRoutinesFinishAllocatesNothing) {
    const auto once = []() -> Routine { co_await NextFrame(); };
    scene.Frame(0.016f);  // the scene's own first-frame work
    for (int i = 0; i < 9; ++i) owner->StartRoutine(once());
    // Counting begins after the nine starts, so only the frame that resumes and finishes them has
    // to do without the heap.
    tr::AllocationCounter count;
    scene.Frame(0.016f);
    EXPECT_EQ(count.Count(), 0);
    EXPECT_EQ(scene.Routines().CountFor(owner), 0u);
}

TEST_F(RoutineTest, EndOfFrameStartedOutsideAFrameRunsAtTheNextFrameEnd) {
    struct Render : SceneSystem {
        Trace* t;
        void OnRender() override { t->Add("render"); }
    } render;
    render.t = &trace;
    scene.AddSystem(&render);
    // Parameters are kept in the coroutine frame, while the captures of a coroutine lambda stay in
    // the closure object; the trace is therefore passed in, not captured.
    auto routine = [](Trace& t) -> Routine {
        co_await EndOfFrame();
        t.Add("routine.end");
    };
    owner->StartRoutine(routine(trace));
    trace.Take();
    scene.Frame(0.016f);
    EXPECT_EQ(trace.Only("end").size(), 1u);
    const auto& lines = trace.lines;
    EXPECT_EQ(lines.back(), "routine.end");
    EXPECT_EQ(lines[lines.size() - 2], "render");
    // The system is a local and dies before the fixture's scene, which would otherwise keep a
    // pointer to it.
    scene.RemoveSystem(&render);
}

TEST_F(RoutineTest, WaitsInSecondsFollowTheirClock) {
    struct Case {
        const char* name;
        float timeScale;
        bool real;
        int framesExpected;  // 0.125 s frames, 1 s wait; -1: never within 100 frames
    };
    // On the game clock each frame adds 0.125 s times the scale: at 0.5 that is 0.0625 s, so 1 s
    // takes 16 frames; at 2 it is 0.25 s, so 4 frames. These are exact binary fractions, so no
    // rounding error can shift a result by a frame.
    const Case cases[] = {
        {"game time, scale 1", 1.f, false, 8},
        {"game time, scale 0.5 doubles it", 0.5f, false, 16},
        {"game time, scale 2 halves it", 2.f, false, 4},
        {"game time, scale 0 never ends", 0.f, false, -1},
        {"real time ignores scale 0.5", 0.5f, true, 8},
        {"real time ignores scale 0", 0.f, true, 8},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        Scene local;
        SceneObject* o = local.CreateObject("o");
        Traced* c = o->AddComponent<Traced>();
        local.GetClock().timeScale = k.timeScale;
        local.GetClock().maxFrameTime = 1.f;  // no clamping at scale 2
        int doneAt = -1;
        c->StartRoutine(Seconds(1.0, k.real, doneAt));
        for (int i = 0; i < 100 && doneAt < 0; ++i) local.Frame(0.125f);
        EXPECT_EQ(doneAt, k.framesExpected);
    }
}

TEST_F(RoutineTest, RoutinesOfAnOlderSceneWaitOnTheirOwnClock) {
    int doneAt = -1;
    // 0.5 s at 0.125 s a frame is four frames. If the wait read the newer scene's clock, which
    // stands still, the loop would run all ten frames and leave doneAt at -1.
    owner->StartRoutine(Seconds(0.5, false, doneAt));
    Scene newer;  // now the current scene; it never runs a frame
    for (int i = 0; i < 10 && doneAt < 0; ++i) scene.Frame(0.125f);
    EXPECT_EQ(scene.GetClock().frameCount, 4);
    EXPECT_NE(doneAt, -1);
}

TEST_F(RoutineTest, WaitUntilChecksOncePerFrameFromTheNextFrame) {
    bool open = false;
    int checks = 0;
    int doneAt = -1;
    auto routine = [](bool& flag, int& count, int& done) -> Routine {
        // The predicate refers to the routine's own parameters, which live in the coroutine frame
        // and so last as long as the wait. It is asked twice while the flag is false, then a third
        // time, which ends the wait in that same frame.
        co_await WaitUntil([&] {
            ++count;
            return flag;
        });
        done = static_cast<int>(Time::FrameCount());
    };
    owner->StartRoutine(routine(open, checks, doneAt));
    EXPECT_EQ(checks, 0);  // not asked before the next frame
    scene.Frame(0.016f);
    scene.Frame(0.016f);
    EXPECT_EQ(doneAt, -1);
    EXPECT_EQ(checks, 2);
    open = true;
    scene.Frame(0.016f);
    EXPECT_EQ(doneAt, 3);
    EXPECT_EQ(checks, 3);
    EXPECT_EQ(scene.Routines().CountFor(owner), 0u);
}

TEST_F(RoutineTest, NestedRoutinesRunToCompletionBeforeTheirParentGoesOn) {
    int destroyed = 0;
    owner->StartRoutine(Outer(trace, &destroyed));
    EXPECT_EQ(trace.Take(), (Lines{"outer.start", "middle.start", "leaf.start"}));
    scene.Frame(0.016f);
    // The parent goes on in the same resume that ends its child; the first leaf's frame is gone.
    EXPECT_EQ(trace.Take(), (Lines{"leaf.end", "middle.between", "leaf.start"}));
    EXPECT_EQ(destroyed, 1);
    scene.Frame(0.016f);
    EXPECT_EQ(trace.Take(), (Lines{"leaf.end", "middle.end", "outer.end"}));
    EXPECT_EQ(destroyed, 4);
    EXPECT_EQ(scene.Routines().Count(), 0u);
}

TEST_F(RoutineTest, AwaitingARoutineThatNeverWaitsGoesStraightOn) {
    // The child ends without suspending, so its parent continues inside this same call, and the id
    // is non-zero because the parent itself waits later. Instant started alone gives 0 further
    // down, the value a refused start gives too, so 0 does not by itself mean failure.
    EXPECT_NE(owner->StartRoutine(AwaitsInstant(trace)), 0u);
    EXPECT_EQ(trace.Take(), (Lines{"instant", "after instant"}));
    scene.Frame(0.016f);
    EXPECT_EQ(trace.Take(), (Lines{"next"}));
    // A routine that ends before its first wait is over at once.
    EXPECT_EQ(owner->StartRoutine(Instant(trace)), 0u);
    EXPECT_EQ(scene.Routines().Count(), 0u);
}

TEST_F(RoutineTest, StoppingDestructsTheLocalsOfEveryNestedFrame) {
    struct Stop {
        const char* name;
        std::function<void(RoutineTest&, RoutineId)> apply;
        // False when the next frame deletes the host, whose pointer must not be used after that.
        bool objectSurvives;
    };
    const Stop stops[] = {
        {"StopAllRoutines", [](RoutineTest& t, RoutineId) { t.owner->StopAllRoutines(); }, true},
        {"StopRoutine", [](RoutineTest& t, RoutineId id) { t.owner->StopRoutine(id); }, true},
        {"deactivating the object", [](RoutineTest& t, RoutineId) { t.host->SetActive(false); }, true},
        {"deactivating a parent", [](RoutineTest& t, RoutineId) {
             // The host's own active flag is left alone here; it becomes inactive only through its
             // new parent.
             SceneObject* p = t.scene.CreateObject("p");
             t.host->GetTransform().SetParent(&p->GetTransform());
             p->SetActive(false);
         },
         true},
        {"destroying the component", [](RoutineTest& t, RoutineId) { SceneObject::Destroy(t.owner); }, true},
        {"destroying the object", [](RoutineTest& t, RoutineId) { SceneObject::Destroy(t.host); }, false},
    };
    for (const Stop& s : stops) {
        SCOPED_TRACE(s.name);
        host = scene.CreateObject("host");
        owner = host->AddComponent<Traced>();
        int destroyed = 0;
        RoutineId id = owner->StartRoutine(Outer(trace, &destroyed));
        ASSERT_NE(id, 0u);
        s.apply(*this, id);
        // Outer, Middle and the first Leaf are all suspended when the stop comes, each holding one
        // guard.
        EXPECT_EQ(destroyed, 3);  // at once, not at the frame's end
        EXPECT_EQ(scene.Routines().Count(), 0u);
        trace.Take();
        scene.Frame(0.016f);
        EXPECT_TRUE(trace.Only("end").empty());
        if (s.objectSurvives) {
            host->SetActive(true);  // reactivation does not restart anything
            scene.Frame(0.016f);
            EXPECT_TRUE(trace.Only("end").empty());
        }
        scene.Clear();
        trace.Take();
    }
}

TEST_F(RoutineTest, StopRoutineStopsOnlyThatOne) {
    int a = 0, b = 0;
    RoutineId first = owner->StartRoutine(CountFrames(a));
    owner->StartRoutine(CountFrames(b));
    owner->StopRoutine(first);
    scene.Frame(0.016f);
    EXPECT_EQ(a, 0);
    EXPECT_EQ(b, 1);
}

TEST_F(RoutineTest, ARoutineThatStopsItselfOrDeactivatesItsObjectEndsAtItsNextWait) {
    for (bool deactivate : {false, true}) {
        SCOPED_TRACE(deactivate ? "deactivates its object" : "stops itself");
        host = scene.CreateObject("host");
        owner = host->AddComponent<Traced>();
        int destroyed = 0;
        int steps = 0;
        // A coroutine may be destroyed only while it is suspended, so a stop from inside cannot
        // take effect on the spot. n goes to 1 after the first wait and to 2 after the stop; the
        // frame is destroyed at the second wait, and 3 is never reached.
        auto routine = [](Traced& self, bool off, int* d, int& n) -> Routine {
            Guard g(d);
            co_await NextFrame();
            ++n;
            if (off) self.GetSceneObject().SetActive(false);
            else self.StopAllRoutines();
            ++n;  // the rest of this stretch still runs
            co_await NextFrame();
            ++n;
        };
        owner->StartRoutine(routine(*owner, deactivate, &destroyed, steps));
        scene.Frame(0.016f);
        EXPECT_EQ(steps, 2);
        EXPECT_EQ(destroyed, 1);
        host->SetActive(true);
        scene.Frame(0.016f);
        EXPECT_EQ(steps, 2);
        EXPECT_EQ(scene.Routines().Count(), 0u);
        scene.Clear();
    }
}

TEST_F(RoutineTest, ARoutineCanStartAnotherThatRunsAtOnce) {
    int inner = 0;
    auto routine = [](Traced& self, int& n) -> Routine {
        co_await NextFrame();
        // The new routine runs to its first wait inside this call, and that wait is for the
        // following frame, not the one in progress. The starter then ends, which leaves one
        // routine for the owner.
        self.StartRoutine(CountFrames(n));
    };
    owner->StartRoutine(routine(*owner, inner));
    scene.Frame(0.016f);
    EXPECT_EQ(inner, 0);  // started, waiting for the next frame
    scene.Frame(0.016f);
    EXPECT_EQ(inner, 1);
    EXPECT_EQ(scene.Routines().CountFor(owner), 1u);
}

TEST_F(RoutineTest, StartingOnAnInactiveObjectIsRefused) {
    int n = 0;
    host->SetActive(false);
    LogCapture log;
    EXPECT_EQ(owner->StartRoutine(CountFrames(n)), 0u);
    EXPECT_EQ(log.Count(LogLevel::WARNING, "cannot start"), 1);
    // A component on no object is refused as well. The warning was counted before this, so the
    // expected 1 covers the inactive host alone.
    Traced detached;
    EXPECT_EQ(detached.StartRoutine(CountFrames(n)), 0u);
    EXPECT_EQ(scene.Routines().Count(), 0u);
}

// The wait puts the throw inside a scene frame, where the scheduler resumes the routine, and not
// inside StartRoutine.
Routine FailsNextFrame() {
    co_await NextFrame();
    throw std::runtime_error("boom");
}

TEST_F(RoutineTest, AFailingRoutineIsLoggedAndEndsWhileTheOthersGoOn) {
    struct Case {
        const char* name;
        Routine (*make)(bool& wentOn);  // `wentOn` is set by code that must never run
    };
    const Case cases[] = {
        {"throw in the body",
         [](bool&) -> Routine { return FailsNextFrame(); }},
        {"throw in a WaitUntil predicate",
         [](bool&) -> Routine {
             co_await WaitUntil([]() -> bool { throw std::runtime_error("boom"); });
         }},
        {"throw in an awaited child ends its parent too",
         [](bool& wentOn) -> Routine {
             co_await FailsNextFrame();
             wentOn = true;
             co_await NextFrame();
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        int resumes = 0;
        bool wentOn = false;
        LogCapture log;
        owner->StartRoutine(c.make(wentOn));
        owner->StartRoutine(CountFrames(resumes));
        scene.Frame(0.016f);
        // A failure that passes from a child to its parent is still logged once, not once per
        // level.
        EXPECT_EQ(log.Count(LogLevel::ERROR, "boom"), 1);
        EXPECT_FALSE(wentOn) << "the failed routine went on";
        EXPECT_EQ(scene.Routines().CountFor(owner), 1u) << "only the failing routine ended";
        scene.Frame(0.016f);
        EXPECT_EQ(resumes, 2);
        EXPECT_EQ(log.Count(LogLevel::ERROR, "boom"), 1);
        // CountFrames holds a reference to `resumes`, a local of this pass; left running, it would
        // write to a dead int in the next one.
        owner->StopAllRoutines();
    }
}

}  // namespace
