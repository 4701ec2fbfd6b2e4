#pragma once
// The game's screens: a menu that knows the application controller and has a set-up step, which
// the root controller runs once for every screen at its creation (screens subscribe to the
// controllers' events and fill their widgets there).
#include "Toolkit/UI/UIMenuBase.h"
#include "engine/core/Object.h"

class AppController;

class UIMenu : public ORV::UvelToolkit::UI::UIMenuBase {
public:
    engine::Ref<AppController> appController;  // given at set-up

    UIMenu() = default;
    UIMenu(const UIMenu& o) : UIMenuBase(o), appController(o.appController) {}

    template <class V> void Visit(V& v) { UIMenuBase::Visit(v); }

    /// Stores `controller`, then runs OnSetup().
    void Setup(AppController* controller) {
        appController = controller;
        OnSetup();
    }

protected:
    /// The screen's own set-up; nothing in the base.
    virtual void OnSetup() {}
};
