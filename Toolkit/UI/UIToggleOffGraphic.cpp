/*
 * Subscribes to the toggle at creation, sets the picture once straight away, and unsubscribes when
 * destroyed.
 */
#include "Toolkit/UI/UIToggleOffGraphic.h"

#include "engine/core/SceneObject.h"

namespace ORV::UvelToolkit {

void UIToggleOffGraphic::OnCreate() {
    if (!toggle) toggle = Find<engine::ui::Toggle>();
    engine::ui::Toggle* t = toggle.Get();
    if (!t) return;
    // The token belongs to this toggle's event, so it is remembered separately: the public toggle
    // field may be reassigned later.
    subscribed = t;
    token = t->onValueChanged.Subscribe([this](bool) { Refresh(); });
    Refresh();
}

void UIToggleOffGraphic::OnDestroyed() {
    if (engine::ui::Toggle* t = subscribed.Get()) t->onValueChanged.Unsubscribe(token);
}

void UIToggleOffGraphic::Refresh() {
    const engine::ui::Toggle* t = toggle.Get();
    engine::ui::Graphic* off = offGraphic.Get();
    if (t && off) off->GetSceneObject().SetActive(!t->IsOn());
}

}  // namespace ORV::UvelToolkit
