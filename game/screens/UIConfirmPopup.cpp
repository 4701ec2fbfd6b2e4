/*
 * Show stores a pair of answers; a tap or the back key then takes one out, empties both members,
 * runs it and hides the popup.
 */
#include "game/screens/UIConfirmPopup.h"

#include <utility>

#include "engine/core/SceneObject.h"
#include "game/core/AppController.h"

void UIConfirmPopup::OnSetup() {
    if (!confirmClick.Bind(confirmButton.Get(), [this] { Confirm(); }))
        WarnMissing("confirmButton", "the question can only be answered no");
    cancelClick.Bind(cancelButton.Get(), [this] { Cancel(); });
}

void UIConfirmPopup::Show(Callback confirm, Callback cancel) {
    // Read before the moves below, since a moved-from function no longer tells whether a cancel
    // answer was given.
    const bool withCancel = static_cast<bool>(cancel);
    onConfirm = std::move(confirm);
    onCancel = std::move(cancel);
    if (engine::ui::Button* b = cancelButton.Get()) b->GetSceneObject().SetActive(withCancel);
    UIMenu::Show();
}

void UIConfirmPopup::Confirm() {
    Callback answer = std::exchange(onConfirm, nullptr);
    // The answer not chosen goes too, and with it whatever it captured.
    onCancel = nullptr;
    if (answer) answer();
    Hide();
}

void UIConfirmPopup::Cancel() {
    Callback answer = std::exchange(onCancel, nullptr);
    onConfirm = nullptr;
    if (answer) answer();
    Hide();
}

bool UIConfirmPopup::OnBack() {
    Cancel();
    return true;
}
