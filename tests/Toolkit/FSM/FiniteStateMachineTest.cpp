// The state machine: switching, re-entering, the timed hand-over and the order of callbacks
// within one update. Game time is set directly on the scene's clock, so boundaries are exact.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Toolkit/FSM/FiniteStateMachine.h"
#include "engine/core/Log.h"
#include "engine/core/Scene.h"

namespace {

using ORV::UvelToolkit::FSM::FiniteStateMachine;
using ORV::UvelToolkit::FSM::StateBase;

class TestState : public StateBase<TestState> {};

class StateMachineTest : public ::testing::Test {
protected:
    // A state whose callbacks write "<name>.enter/update/leave".
    void Wire(TestState& s, const std::string& name) {
        s.startAction = [this, name] { trace.push_back(name + ".enter"); };
        s.updateAction = [this, name] { trace.push_back(name + ".update"); };
        s.leaveAction = [this, name] { trace.push_back(name + ".leave"); };
    }
    void SetTime(double seconds) { scene.GetClock().gameTime = seconds; }
    std::vector<std::string> Take() {
        std::vector<std::string> out;
        out.swap(trace);
        return out;
    }

    engine::Scene scene;
    FiniteStateMachine<TestState> machine;
    TestState a, b, c;
    std::vector<std::string> trace;
};

using Lines = std::vector<std::string>;

TEST_F(StateMachineTest, NothingHappensBeforeTheFirstState) {
    SetTime(3.5);
    machine.Update();
    EXPECT_EQ(machine.CurrentState(), nullptr);
    // The start time is 0 until a state is set.
    EXPECT_FLOAT_EQ(machine.GetCurrentStateDuration(), 3.5f);
}

TEST_F(StateMachineTest, SwitchingLeavesTheOldStateThenEntersTheNew) {
    Wire(a, "a");
    Wire(b, "b");
    machine.SetState(&a);
    EXPECT_EQ(Take(), Lines({"a.enter"}));
    SetTime(1.0);
    machine.SetState(&b);
    EXPECT_EQ(Take(), Lines({"a.leave", "b.enter"}));
    EXPECT_EQ(machine.CurrentState(), &b);
    SetTime(1.75);
    EXPECT_FLOAT_EQ(machine.GetCurrentStateDuration(), 0.75f);
}

TEST_F(StateMachineTest, NullStateKeepsTheCurrentOneWithoutCallbacks) {
    Wire(a, "a");
    machine.SetState(&a);
    Take();
    SetTime(2.0);
    machine.SetState(nullptr);
    EXPECT_TRUE(Take().empty());
    EXPECT_EQ(machine.CurrentState(), &a);
    EXPECT_FLOAT_EQ(machine.GetCurrentStateDuration(), 2.f);  // nor was the clock restarted
}

TEST_F(StateMachineTest, SettingTheCurrentStateAgainReentersIt) {
    Wire(a, "a");
    machine.SetState(&a);
    SetTime(4.0);
    Take();
    machine.SetState(&a);
    EXPECT_EQ(Take(), Lines({"a.leave", "a.enter"}));
    EXPECT_FLOAT_EQ(machine.GetCurrentStateDuration(), 0.f);
}

TEST_F(StateMachineTest, StatesWithoutCallbacksAreFine) {
    machine.SetState(&a);
    machine.Update();
    machine.SetState(&b);
    EXPECT_EQ(machine.CurrentState(), &b);
}

// A state lasting 2 s hands over to `b`: the update callback runs on every update, and on the
// first update at or past 2 s it runs before the state is left.
TEST_F(StateMachineTest, TimedHandOverHappensOnTheFirstUpdatePastTheDuration) {
    struct Step {
        double time;
        Lines expected;
    };
    const Step steps[] = {
        {1.0, {"a.update"}},
        {1.9, {"a.update"}},
        {2.0, {"a.update", "a.leave", "b.enter"}},
        {2.5, {"b.update"}},  // b has no hand-over of its own
        {100.0, {"b.update"}},
    };
    Wire(a, "a");
    Wire(b, "b");
    a.SetAutoTransition(&b, 2.f);
    EXPECT_FLOAT_EQ(a.MaxDuration(), 2.f);
    EXPECT_EQ(a.NextState(), &b);
    machine.SetState(&a);
    Take();
    for (const Step& s : steps) {
        SetTime(s.time);
        machine.Update();
        EXPECT_EQ(Take(), s.expected) << "at " << s.time << " s";
    }
}

TEST_F(StateMachineTest, ZeroDurationHandsOverOnTheNextUpdateNotInsideSetState) {
    Wire(a, "a");
    Wire(b, "b");
    a.SetAutoTransition(&b, 0.f);
    machine.SetState(&a);
    EXPECT_EQ(machine.CurrentState(), &a);
    EXPECT_EQ(Take(), Lines({"a.enter"}));
    machine.Update();
    EXPECT_EQ(Take(), Lines({"a.update", "a.leave", "b.enter"}));
    EXPECT_EQ(machine.CurrentState(), &b);
}

TEST_F(StateMachineTest, StateWithoutNextStateNeverEnds) {
    Wire(a, "a");
    a.SetAutoTransition(nullptr, 0.f);
    machine.SetState(&a);
    for (double t : {0.0, 1.0, 1e6}) {
        SetTime(t);
        machine.Update();
    }
    EXPECT_EQ(machine.CurrentState(), &a);
}

// The update callback switches to `c`; the hand-over test then reads `c`, not `a`.
TEST_F(StateMachineTest, HandOverIsJudgedOnTheStateCurrentAfterTheUpdateCallback) {
    Wire(b, "b");
    Wire(c, "c");
    a.SetAutoTransition(&b, 0.f);  // would fire if `a` were still looked at
    a.updateAction = [this] { machine.SetState(&c); };
    machine.SetState(&a);
    Take();
    machine.Update();
    EXPECT_EQ(Take(), Lines({"c.enter"}));
    EXPECT_EQ(machine.CurrentState(), &c);

    // Now `c` itself hands over at once; the switch made in the callback and the timed one
    // both happen within one update.
    c.SetAutoTransition(&b, 0.f);
    a.updateAction = [this] { machine.SetState(&c); };
    machine.SetState(&a);
    Take();
    machine.Update();
    EXPECT_EQ(Take(), Lines({"c.enter", "c.leave", "b.enter"}));
    EXPECT_EQ(machine.CurrentState(), &b);
}

TEST_F(StateMachineTest, HandOverToAStateOfAnotherTypeIsRefused) {
    StateBase<TestState> plain;  // a state, but not a TestState
    a.SetAutoTransition(&plain, 0.f);
    machine.SetState(&a);
    engine::LogCapture log;
    machine.Update();
    EXPECT_EQ(machine.CurrentState(), &a);
    EXPECT_EQ(log.Count(engine::LogLevel::ERROR), 1);
}

// Driven the way its owner drives it: one Update per frame from a component, on the scene's own
// clock (frames of 0.25 s, exact in binary).
class MachineOwner : public engine::Component {
public:
    FiniteStateMachine<TestState> machine;
    TestState warmup, started;
    std::vector<long> enteredStartedAt;

protected:
    void OnFirstFrame() override {
        warmup.SetAutoTransition(&started, 1.f);
        started.startAction = [this] { enteredStartedAt.push_back(engine::Time::FrameCount()); };
        machine.SetState(&warmup);
    }
    void OnFrame() override { machine.Update(); }
};

TEST(StateMachineInScene, TimedHandOverFollowsGameTimeFrameByFrame) {
    engine::Scene scene;
    auto* owner = scene.CreateObject("Core")->AddComponent<MachineOwner>();
    // Entered on frame 1 at 0.25 s; 1 s later is frame 5. Half speed doubles the frames.
    for (int i = 0; i < 6; ++i) scene.Frame(0.25f);
    ASSERT_EQ(owner->enteredStartedAt.size(), 1u);
    EXPECT_EQ(owner->enteredStartedAt[0], 5);

    owner->machine.SetState(&owner->warmup);
    engine::Time::SetTimeScale(0.5f);
    const long from = engine::Time::FrameCount();
    for (int i = 0; i < 10; ++i) scene.Frame(0.25f);
    ASSERT_EQ(owner->enteredStartedAt.size(), 2u);
    EXPECT_EQ(owner->enteredStartedAt[1] - from, 8);
}

}  // namespace
