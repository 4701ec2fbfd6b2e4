/*
 * Every way of opening or closing the debug panel ends in SetEnabled, which works out what is
 * shown from the requested state and passwordLocked. OnCreate settles the lock, closes the panel
 * and then subscribes to the widgets: taps reach ToggleClicked, while the submit button and the
 * end of editing both reach SubmitPassword. Each subscribed widget is kept beside its token, so
 * that Unwire undoes exactly those subscriptions.
 */
#include "game/screens/UIDebugToggle.h"

#include "Toolkit/PauseController.h"
#include "engine/core/Time.h"

// The wired references and tokens are left at their defaults on purpose: with copied ones,
// destroying the copy would unsubscribe the original's handlers.
UIDebugToggle::UIDebugToggle(const UIDebugToggle& o)
    : engine::Component(o), debugToggle(o.debugToggle), nonLockedPanel(o.nonLockedPanel), lockedPanel(o.lockedPanel),
      lockInEditor(o.lockInEditor), tryOpenTapCount(o.tryOpenTapCount), maxTryOpenDt(o.maxTryOpenDt),
      passwordPanel(o.passwordPanel), password(o.password), holdUnlockButton(o.holdUnlockButton),
      passInput(o.passInput), passSumbitButton(o.passSumbitButton), forceUnlockHideToggle(o.forceUnlockHideToggle) {}

UIDebugToggle::~UIDebugToggle() { Unwire(); }

void UIDebugToggle::OnCreate() {
    // Must come before SetEnabled, which reads the lock to choose the toggle's alpha.
    passwordLocked = !(ORV::UvelToolkit::PauseController::RunningInEditor() && !lockInEditor);
    SetEnabled(false);

    if (engine::ui::CanvasGroup* group = debugToggle.Get())
        if (auto* button = group->GetSceneObject().Find<engine::ui::Button>()) {
            wiredToggle = button;
            toggleToken = button->onClick.Subscribe([this] { ToggleClicked(); });
        }
    if (engine::ui::Button* submit = passSumbitButton.Get()) {
        wiredSubmit = submit;
        submitToken = submit->onClick.Subscribe([this] { SubmitPassword(); });
    }
    if (ORV::UvelToolkit::UI::UIHoldButton* hold = holdUnlockButton.Get()) {
        wiredHold = hold;
        holdToken = hold->onHold.Subscribe([this] { SetEnabled(true); });
    }
    if (engine::ui::InputField* input = passInput.Get()) {
        wiredInput = input;
        inputToken = input->onEndEdit.Subscribe([this](const std::string&) { SubmitPassword(); });
    }
}

// Runs from both OnDestroyed and the destructor. Clearing the references makes the second call do
// nothing.
void UIDebugToggle::Unwire() {
    if (engine::ui::Button* b = wiredToggle.Get()) b->onClick.Unsubscribe(toggleToken);
    if (engine::ui::Button* b = wiredSubmit.Get()) b->onClick.Unsubscribe(submitToken);
    if (ORV::UvelToolkit::UI::UIHoldButton* h = wiredHold.Get()) h->onHold.Unsubscribe(holdToken);
    if (engine::ui::InputField* i = wiredInput.Get()) i->onEndEdit.Unsubscribe(inputToken);
    wiredToggle = nullptr;
    wiredSubmit = nullptr;
    wiredHold = nullptr;
    wiredInput = nullptr;
}

void UIDebugToggle::SetEnabled(bool enabled) {
    if (engine::SceneObject* o = lockedPanel.Get()) o->SetActive(enabled && !passwordLocked);
    if (engine::SceneObject* o = passwordPanel.Get()) o->SetActive(enabled && passwordLocked);
    if (engine::SceneObject* o = nonLockedPanel.Get()) o->SetActive(enabled);
    // The whole || expression is the condition of the ?: here, so an open panel gives alpha 1
    // whatever the lock says.
    if (engine::ui::CanvasGroup* g = debugToggle.Get())
        g->alpha = enabled || (!passwordLocked && !forceUnlockHideToggle) ? 1.f : 0.f;
    isVisible = enabled;
}

void UIDebugToggle::ToggleClicked() {
    if (isVisible) {
        SetEnabled(false);
        return;
    }
    if (!passwordLocked) {
        SetEnabled(true);
        return;
    }
    const double now = engine::Time::RealTime();
    // With the defaults, taps at 10.0, 10.2, 10.4 and 10.6 s count 1, 2, 3, 4 and the last one
    // opens the panel. Had the fourth come at 10.9 s, its gap of 0.5 s would have restarted the
    // series at 1.
    tryOpenCount = now - lastTryOpenTime > static_cast<double>(maxTryOpenDt) ? 1 : tryOpenCount + 1;
    lastTryOpenTime = now;
    if (tryOpenCount >= tryOpenTapCount) SetEnabled(true);
}

void UIDebugToggle::SubmitPassword() {
    engine::ui::InputField* input = passInput.Get();
    if (!input || input->Text() != password) return;
    passwordLocked = false;
    // Nothing keeps what was typed once it has served.
    input->SetText("");
    SetEnabled(true);
}

bool OpenDebugPanelForPicture(engine::SceneObject& root) {
    UIDebugToggle* toggle = root.FindInDescendants<UIDebugToggle>(true);
    if (!toggle) return false;
    if (toggle->passwordLocked)
        if (engine::ui::InputField* input = toggle->passInput.Get()) {
            input->SetText(toggle->password);
            toggle->SubmitPassword();
        }
    // Also covers a panel that was already unlocked, and one without a password field, which opens
    // still locked.
    toggle->SetEnabled(true);
    return true;
}
