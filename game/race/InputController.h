#pragma once
// Reads the first touch every frame and hands it, as down, move and up, to whatever the core
// controller's current state names as the receiver (the player's racer while a race runs,
// nothing otherwise). A touch that begins on the user interface (a button or an input blocker,
// UIUtils::IsInputBlocked) never becomes valid, so dragging from a button does not steer; other
// fingers are ignored. A game controller's stick is a finger too (engine/platform Input); its
// touch is never blocked by the user interface, and while a racer listens the controller's
// stick is claimed for steering, so it does not walk the screens' focus.
#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/core/Object.h"

class CoreController;

class InputController : public engine::Component {
public:
    CoreController* Core() const { return core.Get(); }
    void SetCore(CoreController* c) { core = c; }
    /// A touch began off the user interface and has not ended.
    bool DownValid() const { return downValid; }

    template <class V> void Visit(V& v) { v("core", core); }

protected:
    void OnFrame() override;
    /// No racer listens through a controller that is off: the stick goes back to the screens.
    void OnDisabled() override;

private:
    engine::Ref<CoreController> core;  // set in the scene
    bool downValid = false;
};
