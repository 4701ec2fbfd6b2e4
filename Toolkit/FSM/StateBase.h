#pragma once
// A state of the toolkit's finite state machine: three optional callbacks (entering, each update,
// leaving) and an optional timed hand-over to another state. `T` is the concrete state type,
// itself derived from StateBase<T>.
//
// States are created once by their owner and shared by pointer; the machine compares them by
// identity. A state (and the one it hands over to) must outlive every machine that holds it.
#include <functional>

namespace ORV::UvelToolkit::FSM {

template <class T>
class StateBase {
public:
    std::function<void()> startAction;   // run when the state is entered
    std::function<void()> updateAction;  // run on every update of the machine while current
    std::function<void()> leaveAction;   // run when the state is left

    virtual ~StateBase() = default;

    /// Seconds of game time the state lasts before the timed hand-over.
    float MaxDuration() const { return maxDuration; }
    /// The state to switch to once MaxDuration has elapsed; null: the state never ends by itself.
    StateBase<T>* NextState() const { return nextState; }

    void SetAutoTransition(StateBase<T>* next, float duration) {
        maxDuration = duration;
        nextState = next;
    }

    void Enter() { if (startAction) startAction(); }
    void Update() { if (updateAction) updateAction(); }
    void Leave() { if (leaveAction) leaveAction(); }

private:
    float maxDuration = 0.f;
    StateBase<T>* nextState = nullptr;
};

}  // namespace ORV::UvelToolkit::FSM
