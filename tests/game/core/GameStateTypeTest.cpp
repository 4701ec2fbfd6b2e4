// The game's states drive a state machine and name who receives the player's touch.
#include <gtest/gtest.h>

#include "Toolkit/FSM/FiniteStateMachine.h"
#include "engine/core/Scene.h"
#include "game/core/GameStateType.h"

namespace {
// Counts presses alone, so a test can tell that a call made through the interface pointer reached
// this very object.
struct Receiver : IInputsListener {
    int downs = 0;
    void InputDown(engine::Vector3) override { ++downs; }
    void InputMove(engine::Vector3) override {}
    void InputUp() override {}
    void InputCancel() override {}
};
}  // namespace

TEST(GameStateType, TheCurrentStateNamesTheInputReceiver) {
    engine::Scene scene;
    Receiver player;
    GameStateType warmup, started;
    started.getInputsListenerFunc = [&] { return &player; };
    int entered = 0;
    started.startAction = [&] { ++entered; };
    ORV::UvelToolkit::FSM::FiniteStateMachine<GameStateType> fsm;
    // warmup has no getInputsListenerFunc, and GetInputsListener then answers null instead of
    // calling an empty function, so code that forwards touches has to check for null in such a
    // state.
    fsm.SetState(&warmup);
    EXPECT_EQ(fsm.CurrentState()->GetInputsListener(), nullptr);
    fsm.SetState(&started);
    EXPECT_EQ(entered, 1);
    ASSERT_EQ(fsm.CurrentState()->GetInputsListener(), &player);
    fsm.CurrentState()->GetInputsListener()->InputDown({10, 20, 0});
    EXPECT_EQ(player.downs, 1);
}
