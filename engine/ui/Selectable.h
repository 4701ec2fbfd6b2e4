#pragma once
// Widgets the finger works: the shared base (interactable switch, colour tint of a target
// graphic by state), Button, Toggle and ToggleGroup.
//
// A widget is interactable when its own flag is set and every canvas group above it allows
// interaction. A widget that is not interactable still receives pointer events and ignores
// them, so it keeps blocking touches meant for things below it.
#include <vector>

#include "engine/core/EventList.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/Graphic.h"

namespace engine::ui {

class Selectable : public Component, public PointerDownReceiver, public PointerUpReceiver,
                   public PointerEnterReceiver, public PointerExitReceiver {
public:
    bool interactable = true;
    Ref<Graphic> targetGraphic;                  // tinted by state; empty: the graphic on this object
    Color normalColor{1.f, 1.f, 1.f, 1.f};
    Color pressedColor{0.78f, 0.78f, 0.78f, 1.f};
    Color disabledColor{0.78f, 0.78f, 0.78f, 0.5f};
    Color focusedColor{1.f, 0.86f, 0.5f, 1.f};  // while a game controller's focus is on it

    Selectable() = default;
    /// A copy starts released.
    Selectable(const Selectable& o)
        : Component(o), interactable(o.interactable), targetGraphic(o.targetGraphic), normalColor(o.normalColor),
          pressedColor(o.pressedColor), disabledColor(o.disabledColor), focusedColor(o.focusedColor) {}

    template <class V> void Visit(V& v) {
        v("interactable", interactable);
        v("targetGraphic", targetGraphic);
        v("normalColor", normalColor);
        v("pressedColor", pressedColor);
        v("disabledColor", disabledColor);
        v("focusedColor", focusedColor);
    }

    /// Own flag and every canvas group above.
    bool IsInteractable() const;
    /// The finger went down on this widget and is still over it.
    bool IsPressed() const { return pointerDown && pointerInside; }
    /// The current event system shows a controller's focus on this widget.
    bool IsFocusShown() const;
    /// The tint for the current state, applied to the target graphic.
    Color StateColor() const;

    void OnPointerDown(const PointerEvent&) override;
    void OnPointerUp(const PointerEvent&) override;
    void OnPointerEnter(const PointerEvent&) override;
    void OnPointerExit(const PointerEvent&) override;

protected:
    void OnCreate() override;
    void OnAfterFrame() override { ApplyTint(); }
    void OnDisabled() override;
    void ApplyTint();

private:
    bool pointerDown = false;
    bool pointerInside = false;
};

class Button : public Selectable, public PointerClickReceiver {
public:
    EventList<> onClick;

    Button() = default;
    /// Subscriptions made in code belong to the original; a copy starts with none.
    Button(const Button& o) : Selectable(o) {}

    template <class V> void Visit(V& v) { Selectable::Visit(v); }

    /// Clicks as the finger would: onClick when interactable and active.
    void Press();
    void OnPointerClick(const PointerEvent&) override { Press(); }
};

class Toggle;

/// At most one toggle of a group is on; with allowSwitchOff false, one stays on.
class ToggleGroup : public Component {
public:
    bool allowSwitchOff = false;

    ToggleGroup() = default;
    ToggleGroup(const ToggleGroup& o) : Component(o), allowSwitchOff(o.allowSwitchOff) {}
    template <class V> void Visit(V& v) { v("allowSwitchOff", allowSwitchOff); }

    /// Turns off every other toggle of the group (each raises its own change).
    void NotifyToggleOn(Toggle& toggle);
    bool AnyTogglesOn() const;
    /// Toggles that name this group and are active and enabled.
    void ActiveToggles(std::vector<Toggle*>& out) const;

private:
    friend class Toggle;
    void Register(Toggle& t);
    void Unregister(Toggle& t);
    std::vector<Ref<Toggle>> toggles;
};

class Toggle : public Selectable, public PointerClickReceiver {
public:
    bool isOn = true;
    Ref<Graphic> graphic;            // shown when on (the check mark)
    Ref<ToggleGroup> group;          // may be empty
    EventList<bool> onValueChanged;  // the new value

    Toggle() = default;
    Toggle(const Toggle& o) : Selectable(o), isOn(o.isOn), graphic(o.graphic), group(o.group) {}

    template <class V> void Visit(V& v) {
        Selectable::Visit(v);
        v("isOn", isOn);
        v("graphic", graphic);
        v("group", group);
    }

    bool IsOn() const { return isOn; }
    /// Changes the value and raises onValueChanged when it changed. In a group that does not
    /// allow switching off, the last toggle on stays on.
    void SetIsOn(bool value);
    /// Changes the value without raising anything (setting a widget from saved settings).
    void SetIsOnWithoutNotify(bool value);
    void SetGroup(ToggleGroup* g);

    /// Flips the value as a tap would, when interactable.
    void Press();
    void OnPointerClick(const PointerEvent&) override { Press(); }

protected:
    void OnCreate() override;
    void OnEnabled() override;
    void OnDisabled() override;

private:
    void Set(bool value, bool notify);
    void ShowGraphic();
    Ref<ToggleGroup> registeredGroup;
};

}  // namespace engine::ui
