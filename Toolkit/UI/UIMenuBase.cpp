/*
 * Shows and hides a menu, keeping its scene object, animator triggers, listeners and controller
 * stack in step. GetAnimParameter decides between animation and plain switching: when it finds no
 * usable "Hide" parameter, Hide deactivates the object itself. Listeners are called before the
 * stack changes, both on showing and on hiding.
 */
#include "Toolkit/UI/UIMenuBase.h"

#include "Toolkit/UI/UIMenusController.h"

namespace ORV::UvelToolkit::UI {

namespace {
constexpr std::string_view SHOW = "Show";
constexpr std::string_view HIDE = "Hide";
}  // namespace

int UIMenuBase::AnimParameterHash(std::string_view name) {
    // FNV-1a: stable across runs and platforms, so a hash read in a log means the same name.
    std::uint32_t h = 2166136261u;
    for (char c : name) {
        // Goes through an unsigned byte because char may be signed, and sign extension would
        // change the hash of non-ASCII names.
        h ^= static_cast<std::uint8_t>(c);
        h *= 16777619u;
    }
    return static_cast<int>(h);
}

std::optional<int> UIMenuBase::GetAnimParameter(std::string_view name) const {
    const engine::Animator* a = animator.Get();
    if (!a || !a->GetSceneObject().IsSelfActive()) return std::nullopt;
    const engine::AnimatorController* controller = a->controller.Get();
    if (!controller) return std::nullopt;
    for (const engine::AnimatorParameterDef& p : controller->parameters)
        if (p.name == name) return AnimParameterHash(p.name);
    return std::nullopt;
}

void UIMenuBase::ResetTrigger(std::string_view id) {
    // A result here also proves that the animator is set, so it can be used without another check.
    if (GetAnimParameter(id)) animator->ResetTrigger(id);
}

void UIMenuBase::Show() {
    // Comes before the trigger steps, as GetAnimParameter finds nothing while the animator's own
    // object is inactive.
    GetSceneObject().SetActive(true);
    if (engine::SceneObject* extra = toEnableOnShow.Get()) extra->SetActive(true);
    ResetTrigger(HIDE);
    if (GetAnimParameter(SHOW)) animator->SetTrigger(SHOW);
    onShow.Invoke(GetSceneObject().Name());
    if (UIMenusController* controller = menuController.Get()) controller->PushPopup(this);
}

void UIMenuBase::Hide() {
    onHide.Invoke(GetSceneObject().Name());
    if (UIMenusController* controller = menuController.Get()) controller->PopPopup(this);
    // Clears a "Show" not yet consumed, so it cannot bring the menu back after hiding.
    ResetTrigger(SHOW);
    if (GetAnimParameter(HIDE)) animator->SetTrigger(HIDE);  // the object stays up for the animation
    else GetSceneObject().SetActive(false);
}

bool UIMenuBase::OnBack() {
    if (!hideOnBack) return false;
    Hide();
    return true;
}

void UIMenuBase::DisableNow() { GetSceneObject().SetActive(false); }

void UIMenuBase::SetMenuController(UIMenusController* controller) { menuController = controller; }

void UIMenuBase::OnInteraction(const std::string& interactionId) {
    onInteraction.Invoke(GetSceneObject().Name(), interactionId);
}

}  // namespace ORV::UvelToolkit::UI
