#include "Toolkit/Audio/ButtonClickSound.h"

#include "Toolkit/Audio/ButtonSoundsController.h"

namespace {

// The first component of `o` that is a T, as a component.
template <class T>
engine::Component* FindWidget(const engine::SceneObject& o, T*& widget) {
    for (size_t i = 0; i < o.ComponentCount(); ++i) {
        engine::Component& c = o.ComponentAt(i);
        if (c.IsBeingDestroyed()) continue;
        if (auto* w = dynamic_cast<T*>(&c)) {
            widget = w;
            return &c;
        }
    }
    widget = nullptr;
    return nullptr;
}

}  // namespace

void ButtonClickSound::OnFirstFrame() {
    ButtonSoundsController* controller = ButtonSoundsController::Instance();
    if (!controller) return;
    engine::Ref<ButtonSoundsController> target = controller;
    auto play = [target] {
        if (ButtonSoundsController* c = target.Get()) c->OnButtonClick();
    };
    ORV::UvelToolkit::IClickable* button = nullptr;
    clickable = FindWidget(GetSceneObject(), button);
    if (button) clickToken = button->OnClicked().Subscribe(play);
    ORV::UvelToolkit::IToggleable* toggle = nullptr;
    toggleable = FindWidget(GetSceneObject(), toggle);
    if (toggle) toggleToken = toggle->OnValueChanged().Subscribe([play](bool) { play(); });
}

void ButtonClickSound::OnDestroyed() {
    if (auto* c = clickable.Get())
        if (auto* button = dynamic_cast<ORV::UvelToolkit::IClickable*>(c)) button->OnClicked().Unsubscribe(clickToken);
    if (auto* c = toggleable.Get())
        if (auto* toggle = dynamic_cast<ORV::UvelToolkit::IToggleable*>(c)) toggle->OnValueChanged().Unsubscribe(toggleToken);
    clickable = nullptr;
    toggleable = nullptr;
}
