#pragma once
// The game's state type: a state of the level's state machine that also names the receiver of
// the player's touch while it is current.
#include <functional>

#include "Toolkit/FSM/StateBase.h"
#include "game/race/IInputsListener.h"

class GameStateType : public ORV::UvelToolkit::FSM::StateBase<GameStateType> {
public:
    /// Gives the receiver of touch input while this state is current; empty: input goes nowhere.
    std::function<IInputsListener*()> getInputsListenerFunc;

    /// The current receiver, or null when there is none.
    IInputsListener* GetInputsListener() const { return getInputsListenerFunc ? getInputsListenerFunc() : nullptr; }
};
