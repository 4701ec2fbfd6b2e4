/*
 * Tracks a menu's show and hide events to learn when a hide is pending, then checks the animator
 * after each frame and switches the menu off once the hidden state has played through.
 */
#include "Toolkit/UI/UIMenuDisableOnHidden.h"

#include "engine/core/Log.h"
#include "engine/core/SceneObject.h"

namespace ORV::UvelToolkit::UI {

void UIMenuDisableOnHidden::OnCreate() {
    if (!menu) menu = Find<UIMenuBase>();
    UIMenuBase* m = menu.Get();
    if (!m) {
        engine::Log::Warning("UIMenuDisableOnHidden on {}: no menu to switch off after its hide animation", Name());
        return;
    }
    // Remembered apart from the public menu field, so Unsubscribe reaches the menu that issued the
    // tokens even if that field changes.
    subscribed = m;
    showToken = m->onShow.Subscribe([this](const std::string&) {
        // Showing again during the fade cancels the pending switch-off.
        hidden = false;
        SetTakesTouches(true);
    });
    hideToken = m->onHide.Subscribe([this](const std::string&) {
        hidden = true;
        SetTakesTouches(false);
    });
}

void UIMenuDisableOnHidden::Unsubscribe() {
    if (UIMenuBase* m = subscribed.Get()) {
        m->onShow.Unsubscribe(showToken);
        m->onHide.Unsubscribe(hideToken);
    }
    // Makes a second call harmless, as both OnDestroyed and the destructor come here.
    subscribed = nullptr;
}

void UIMenuDisableOnHidden::SetTakesTouches(bool takes) {
    if (auto* group = Find<engine::ui::CanvasGroup>()) group->blocksRaycasts = takes;
}

void UIMenuDisableOnHidden::OnAfterFrame() {
    if (!hidden) return;
    UIMenuBase* m = menu.Get();
    const engine::Animator* a = m ? m->animator.Get() : nullptr;
    // Without an animator (or with one switched off) Hide() has already switched the menu off.
    if (!a || !a->IsInState(hiddenState) || a->NormalizedTime() < 1.f) return;
    hidden = false;
    m->DisableNow();
}

}  // namespace ORV::UvelToolkit::UI
