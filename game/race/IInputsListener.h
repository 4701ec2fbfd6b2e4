#pragma once
// The receiver of the player's touch: the input controller sends the first touch's down, move
// and up to whatever the current game state names (the player's racer while a race runs).
#include "engine/core/Math.h"

class IInputsListener {
public:
    virtual ~IInputsListener() = default;
    /// A touch began at `screenPosition` (pixels, bottom-left origin; z is 0).
    virtual void InputDown(engine::Vector3 screenPosition) = 0;
    /// The touch is held at `screenPosition` (moved or still).
    virtual void InputMove(engine::Vector3 screenPosition) = 0;
    /// The touch ended.
    virtual void InputUp() = 0;
    /// The touch was cancelled (the input controller never sends it).
    virtual void InputCancel() = 0;
};
