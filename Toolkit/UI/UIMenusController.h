#pragma once
// Sits on the root object of the user interface: finds every menu below it, shows the default
// menu at creation (hiding the others), keeps the stack of the menus shown, newest last, and
// hands the device's back key to them newest first.
//
// The stack gets an entry on every show, so a menu shown twice without a hide in between stands
// in it twice; a hide takes all of its entries off.
#include <vector>

#include "Toolkit/UI/UIMenuBase.h"
#include "engine/core/Component.h"

namespace ORV::UvelToolkit::UI {

class UIMenusController : public engine::Component {
public:
    engine::Ref<UIMenuBase> defaultMenu;              // shown at creation; may be empty
    std::vector<engine::Ref<UIMenuBase>> popupStack;  // menus in the order shown; last is newest

    UIMenusController() = default;
    /// A copy keeps the default menu; it finds its own menus and starts with an empty stack.
    UIMenusController(const UIMenusController& o) : engine::Component(o), defaultMenu(o.defaultMenu) {}

    template <class V> void Visit(V& v) { v("defaultMenu", defaultMenu); }

    /// Every menu on the controller's object and below, inactive ones included, in hierarchy
    /// order, as found at creation.
    const std::vector<engine::Ref<UIMenuBase>>& AllSubMenus() const { return allSubMenus; }

    /// Hide() on every menu, in AllSubMenus order.
    void HideAll();
    /// Hide() on every menu but `except`, in AllSubMenus order; menus already hidden are hidden
    /// again (their onHide is raised again). A null `except` hides every menu.
    void HideAllExcept(const UIMenuBase* except);
    /// A hook for the scene; does nothing.
    void ShowDebug(bool state) { (void)state; }
    void PushPopup(UIMenuBase* popup);
    /// Removes every entry of `popup`.
    void PopPopup(const UIMenuBase* popup);

protected:
    /// The per-menu set-up step: the menu learns its controller.
    virtual void InitSubMenu(UIMenuBase& menu);

    void OnCreate() override;
    /// Walks the stack newest first when the back key is released this frame.
    void OnFrame() override;

private:
    std::vector<engine::Ref<UIMenuBase>> allSubMenus;
    std::vector<engine::Ref<UIMenuBase>> backWalk;  // copy of the stack walked by the back key (reused)
};

}  // namespace ORV::UvelToolkit::UI
