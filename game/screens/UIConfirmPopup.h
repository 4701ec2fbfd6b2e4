#pragma once
// A yes / no question over a screen (the in-game screen's "leave the race?"). Show stores what
// each answer does; the confirm and cancel buttons, wired at set-up (when the screens load, not
// at the popup's first showing, so a template without its confirm button is heard of at once),
// run their answer and hide the popup; the back key answers cancel. Each showing is answered once: the
// answers are forgotten as soon as one of them runs, so a second tap on either button before
// the popup has gone does nothing.
#include <functional>

#include "engine/ui/Selectable.h"
#include "game/screens/UIMenu.h"
#include "game/screens/UIWidgetBinding.h"

class UIConfirmPopup : public UIMenu {
public:
    using Callback = std::function<void()>;

    engine::Ref<engine::ui::Button> confirmButton;
    engine::Ref<engine::ui::Button> cancelButton;
    Callback onConfirm;  // may be empty
    Callback onCancel;   // may be empty

    UIConfirmPopup() = default;
    UIConfirmPopup(const UIConfirmPopup& o) : UIMenu(o), confirmButton(o.confirmButton), cancelButton(o.cancelButton) {}

    template <class V> void Visit(V& v) {
        UIMenu::Visit(v);
        v("confirmButton", confirmButton);
        v("cancelButton", cancelButton);
    }

    using UIMenu::Show;
    /// Stores both answers, shows the cancel button only when `cancel` is given, then shows the
    /// menu.
    void Show(Callback confirm, Callback cancel);
    /// Runs the confirm answer (if any), then hides the popup.
    void Confirm();
    /// Runs the cancel answer (if any), then hides the popup.
    void Cancel();
    /// The back key: Cancel(), whatever hideOnBack says.
    bool OnBack() override;

protected:
    /// Wires the buttons.
    void OnSetup() override;

private:
    UIClickBinding confirmClick, cancelClick;
};
