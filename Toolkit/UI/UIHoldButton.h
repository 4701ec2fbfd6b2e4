#pragma once
// A press-and-hold button: onHold fires once when the finger has stayed down longer than
// holdDuration seconds of game time; lifting before then cancels, and a further hold needs a new
// press.
#include "engine/core/Component.h"
#include "engine/core/EventList.h"
#include "engine/ui/EventSystem.h"

namespace ORV::UvelToolkit::UI {

class UIHoldButton : public engine::Component, public engine::ui::PointerDownReceiver,
                     public engine::ui::PointerUpReceiver {
public:
    float holdDuration = 0.f;  // seconds of game time
    engine::EventList<> onHold;
    double holdTime = -1.0;    // game time of the press; -1 when not held

    UIHoldButton() = default;
    /// Starts released; subscriptions belong to the original.
    UIHoldButton(const UIHoldButton& o) : engine::Component(o), holdDuration(o.holdDuration) {}

    template <class V> void Visit(V& v) { v("holdDuration", holdDuration); }

    void OnPointerDown(const engine::ui::PointerEvent&) override;
    void OnPointerUp(const engine::ui::PointerEvent&) override { holdTime = -1.0; }

protected:
    void OnFrame() override;
};

}  // namespace ORV::UvelToolkit::UI
