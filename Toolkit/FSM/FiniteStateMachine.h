#pragma once
// The toolkit's finite state machine: holds the current state, switches between states and
// measures on game time how long the current one has lasted. A plain object, updated by its
// owner once per frame.
//
//   machine.SetState(&warmup);     // leaves the current state (if any), enters `warmup`
//   machine.Update();              // once per frame: update callback, then the timed hand-over
//
// Setting the current state again leaves it and enters it afresh (its duration restarts); the
// game relies on that to warm a level up again while already warming up. A callback may call
// SetState itself; the switch then happens at once, inside that callback.
#include <type_traits>

#include "Toolkit/FSM/StateBase.h"
#include "engine/core/Log.h"
#include "engine/core/Time.h"

namespace ORV::UvelToolkit::FSM {

template <class T>
class FiniteStateMachine {
public:
    /// The current state; null until the first SetState. Not owned.
    T* CurrentState() const { return currentState; }

    /// Switches to `state`: leaves the current one, notes the start time, enters `state`.
    /// Null does nothing (the current state stays and is not left).
    void SetState(T* state) {
        static_assert(std::is_base_of_v<StateBase<T>, T>, "a state type derives from StateBase<itself>");
        if (!state) return;
        if (currentState) currentState->Leave();
        currentStateStartTime = static_cast<float>(engine::Time::GameTime());
        currentState = state;
        state->Enter();
    }

    /// Once per frame: runs the current state's update callback, then, if the state that is
    /// current after it has a next state and has lasted its MaxDuration, switches to it. A timed
    /// hand-over of 0 seconds thus happens on the first update after entering, never inside
    /// SetState, and the update callback always runs on the frame on which the time runs out.
    void Update() {
        if (!currentState) return;
        currentState->Update();
        T* state = currentState;  // the callback may have switched it
        StateBase<T>* next = state->NextState();
        if (!next) return;
        if (GetCurrentStateDuration() >= state->MaxDuration()) {
            T* typed = dynamic_cast<T*>(next);
            if (!typed) {
                engine::Log::Error("The timed hand-over of a state names a state of another type; it is ignored");
                return;
            }
            SetState(typed);
        }
    }

    /// Seconds of game time since the current state was entered (since the start of the game
    /// before any SetState).
    float GetCurrentStateDuration() const {
        return static_cast<float>(engine::Time::GameTime()) - currentStateStartTime;
    }

private:
    T* currentState = nullptr;
    float currentStateStartTime = 0.f;  // game time, seconds
};

}  // namespace ORV::UvelToolkit::FSM
