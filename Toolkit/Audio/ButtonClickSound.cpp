/*
 * Links the widgets on one object to the shared click sound. Before the first frame it searches
 * the object's components for a click source and a toggle source, subscribes a handler to each one
 * found, and keeps the component with its token. On destruction the same lookup leads from the
 * kept component back to its event list.
 */
#include "Toolkit/Audio/ButtonClickSound.h"

#include "Toolkit/Audio/ButtonSoundsController.h"
#include "engine/ui/Selectable.h"

namespace {

// The click event of the widget on `c`: the toolkit's interface, or the engine's button.
engine::EventList<>* ClickEvents(engine::Component* c) {
    if (auto* w = dynamic_cast<ORV::UvelToolkit::IClickable*>(c)) return &w->OnClicked();
    if (auto* b = dynamic_cast<engine::ui::Button*>(c)) return &b->onClick;
    return nullptr;
}
engine::EventList<bool>* ToggleEvents(engine::Component* c) {
    if (auto* w = dynamic_cast<ORV::UvelToolkit::IToggleable*>(c)) return &w->OnValueChanged();
    if (auto* t = dynamic_cast<engine::ui::Toggle*>(c)) return &t->onValueChanged;
    return nullptr;
}
engine::Component* FindWidget(const engine::SceneObject& o, bool toggle) {
    for (size_t i = 0; i < o.ComponentCount(); ++i) {
        engine::Component& c = o.ComponentAt(i);
        // A widget on its way out is passed over, so a live one later in the list can be chosen.
        if (c.IsBeingDestroyed()) continue;
        if (toggle ? ToggleEvents(&c) != nullptr : ClickEvents(&c) != nullptr) return &c;
    }
    return nullptr;
}

}  // namespace

void ButtonClickSound::OnFirstFrame() {
    ButtonSoundsController* controller = ButtonSoundsController::Instance();
    if (!controller) return;
    // The handler keeps a reference that reads empty once the controller is gone, so later clicks
    // do nothing.
    engine::Ref<ButtonSoundsController> target = controller;
    auto play = [target] {
        if (ButtonSoundsController* c = target.Get()) c->OnButtonClick();
    };
    engine::Component* button = FindWidget(GetSceneObject(), false);
    clickable = button;
    if (button) clickToken = ClickEvents(button)->Subscribe(play);
    engine::Component* toggle = FindWidget(GetSceneObject(), true);
    toggleable = toggle;
    // The new value is dropped: switching on and switching off sound alike.
    if (toggle) toggleToken = ToggleEvents(toggle)->Subscribe([play](bool) { play(); });
}

void ButtonClickSound::OnDestroyed() {
    // A widget never found or already destroyed gives null here, and dynamic_cast of null is null,
    // so its token goes unused.
    if (auto* events = ClickEvents(clickable.Get())) events->Unsubscribe(clickToken);
    if (auto* events = ToggleEvents(toggleable.Get())) events->Unsubscribe(toggleToken);
    clickable = nullptr;
    toggleable = nullptr;
}
