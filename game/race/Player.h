#pragma once
// The player's racer: receives the finger (while a race runs) and steers the racer's walker with
// the floating joystick; lifting the finger stops it and, when the game definition says so, asks
// the racer to drop its cable.
#include "engine/core/Object.h"
#include "game/core/CoreBehaviour.h"
#include "game/race/Character.h"
#include "game/race/DragInput.h"
#include "game/race/IInputsListener.h"
#include "game/race/JoystickController.h"

class Player : public CoreBehaviour, public IInputsListener {
public:
    engine::Ref<Character> charac;
    engine::Ref<DragInput> dragInput;  // optional: drags instead of steering
    engine::Ref<JoystickController> joystick;

    /// Clears a pending cable drop, plants the joystick's centre.
    void InputDown(engine::Vector3 screenPosition) override;
    /// Steers the walker at the top speed with a cable in place, or without one.
    void InputMove(engine::Vector3 screenPosition) override;
    /// Stops the walker; asks for the cable drop when the definition allows it.
    void InputUp() override;
    void InputCancel() override;

    template <class V> void Visit(V& v) {
        v("charac", charac);
        v("dragInput", dragInput);
        v("joystick", joystick);
    }

private:
    void Release(bool cancelled);
};
