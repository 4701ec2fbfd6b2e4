#include "Toolkit/UI/UIHoldButton.h"

#include "engine/core/Time.h"

namespace ORV::UvelToolkit::UI {

void UIHoldButton::OnPointerDown(const engine::ui::PointerEvent&) { holdTime = engine::Time::GameTime(); }

void UIHoldButton::OnFrame() {
    if (holdTime < 0.0 || engine::Time::GameTime() - holdTime <= holdDuration) return;
    holdTime = -1.0;  // before raising: a handler may press again
    onHold.Invoke();
}

}  // namespace ORV::UvelToolkit::UI
