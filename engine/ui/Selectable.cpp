/*
 * Turns pointer events into widget state, tints and callbacks. The pointer handlers in Selectable
 * record the press and retint; clicks reach Button and Toggle through Press, which first checks
 * that the widget is enabled and interactable. The setters of Toggle pass through Set, which
 * consults the ToggleGroup the toggle is registered with, and the group calls back into SetIsOn to
 * turn the others off. Registration is made on enabling and dropped on disabling, so a disabled
 * toggle is not switched by its group.
 */
#include "engine/ui/Selectable.h"

#include <algorithm>

#include "engine/core/SceneObject.h"
#include "engine/ui/Canvas.h"

namespace engine::ui {

bool Selectable::IsInteractable() const {
    if (!interactable) return false;
    return !GetSceneObjectPtr() || CanvasGroup::Resolve(GetSceneObject()).interactable;
}

bool Selectable::IsFocusShown() const {
    const EventSystem* events = EventSystem::Current();
    return events && events->FocusShown() && GetSceneObjectPtr() && events->Focused() == GetSceneObjectPtr();
}

Color Selectable::StateColor() const {
    // Order decides when several states hold: disabled hides pressed, and pressed hides focus.
    if (!IsInteractable()) return disabledColor;
    if (IsPressed()) return pressedColor;
    return IsFocusShown() ? focusedColor : normalColor;
}

void Selectable::OnCreate() {
    if (!targetGraphic.IsAssigned()) targetGraphic = Find<Graphic>();
    ApplyTint();
}

void Selectable::ApplyTint() {
    if (Graphic* g = targetGraphic.Get()) g->SetStateTint(StateColor());
}

void Selectable::OnDisabled() {
    // Forgets the press, so a widget switched off under the finger does not come back looking
    // pressed.
    pointerDown = pointerInside = false;
    ApplyTint();
}

void Selectable::OnPointerDown(const PointerEvent&) {
    pointerDown = true;
    pointerInside = true;
    ApplyTint();
}
void Selectable::OnPointerUp(const PointerEvent&) {
    pointerDown = false;
    ApplyTint();
}
void Selectable::OnPointerEnter(const PointerEvent&) {
    pointerInside = true;
    ApplyTint();
}
void Selectable::OnPointerExit(const PointerEvent&) {
    pointerInside = false;
    ApplyTint();
}

void Button::Press() {
    if (!IsEnabledInScene() || !IsInteractable()) return;
    onClick.Invoke();
}

// ---- toggles ---------------------------------------------------------------------------------

void ToggleGroup::Register(Toggle& t) {
    for (const auto& r : toggles)
        if (r.Get() == &t) return;
    toggles.push_back(&t);
}

void ToggleGroup::Unregister(Toggle& t) {
    // References whose toggle is gone are dropped in the same sweep.
    std::erase_if(toggles, [&](const Ref<Toggle>& r) { return !r || r.Get() == &t; });
}

void ToggleGroup::ActiveToggles(std::vector<Toggle*>& out) const {
    for (const auto& r : toggles)
        if (Toggle* t = r.Get(); t && t->IsEnabledInScene()) out.push_back(t);
}

bool ToggleGroup::AnyTogglesOn() const {
    for (const auto& r : toggles)
        if (Toggle* t = r.Get(); t && t->IsEnabledInScene() && t->isOn) return true;
    return false;
}

void ToggleGroup::NotifyToggleOn(Toggle& toggle) {
    // Index loop: a change handler may register or drop toggles of this group.
    for (size_t i = 0; i < toggles.size(); ++i) {
        Toggle* t = toggles[i].Get();
        if (t && t != &toggle && t->isOn) t->SetIsOn(false);
    }
}

void Toggle::OnCreate() {
    Selectable::OnCreate();
    ShowGraphic();
}

void Toggle::OnEnabled() {
    if (ToggleGroup* g = group.Get()) {
        g->Register(*this);
        registeredGroup = g;
        if (isOn) g->NotifyToggleOn(*this);
    }
    ShowGraphic();
}

void Toggle::OnDisabled() {
    Selectable::OnDisabled();
    if (ToggleGroup* g = registeredGroup.Get()) g->Unregister(*this);
    registeredGroup = nullptr;
}

void Toggle::SetGroup(ToggleGroup* g) {
    // Leaves the group actually joined, which can differ from `group` because that field is public
    // and can be reassigned without this call.
    if (ToggleGroup* old = registeredGroup.Get()) old->Unregister(*this);
    registeredGroup = nullptr;
    group = g;
    if (g && IsEnabledInScene()) {
        g->Register(*this);
        registeredGroup = g;
        if (isOn) g->NotifyToggleOn(*this);
    }
}

void Toggle::SetIsOn(bool value) { Set(value, true); }
void Toggle::SetIsOnWithoutNotify(bool value) { Set(value, false); }

void Toggle::Set(bool value, bool notify) {
    ToggleGroup* g = registeredGroup.Get();
    // With toggles A and B and only A on, switching A off is refused; once B is on, A may go off.
    if (!value && isOn && g && !g->allowSwitchOff && IsEnabledInScene()) {
        // The last one on in a group that must keep one stays on.
        std::vector<Toggle*> others;
        g->ActiveToggles(others);
        bool anotherOn = false;
        for (Toggle* t : others) anotherOn = anotherOn || (t != this && t->isOn);
        if (!anotherOn) return;
    }
    if (isOn == value) return;
    // Set before the group is told: each toggle it turns off runs this same method and may have to
    // find this one on before it can go off.
    isOn = value;
    ShowGraphic();
    // The others go off, with their events, before this toggle raises its own.
    if (isOn && g) g->NotifyToggleOn(*this);
    if (notify) onValueChanged.Invoke(isOn);
}

void Toggle::Press() {
    if (!IsEnabledInScene() || !IsInteractable()) return;
    SetIsOn(!isOn);
}

void Toggle::ShowGraphic() {
    if (Graphic* g = graphic.Get()) g->SetOwnerAlpha(isOn ? 1.f : 0.f);
}

}  // namespace engine::ui
