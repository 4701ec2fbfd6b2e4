/*
 * Gathers the menus below its object once at creation, gives each its controller, and only then
 * shows the default and hides the rest. From then on the stack changes through PushPopup and
 * PopPopup, and the frame hook reads it to route the back key. A menu added below later is not in
 * the list, so HideAll does not reach it.
 */
#include "Toolkit/UI/UIMenusController.h"

#include <algorithm>

#include "engine/platform/Input.h"

namespace ORV::UvelToolkit::UI {

namespace {
// Deep enough for any screen stack; the lists grow past it if they must.
constexpr size_t STACK_CAPACITY = 16;
}  // namespace

void UIMenusController::OnCreate() {
    std::vector<UIMenuBase*> found;
    FindAllInDescendants(found, true);
    allSubMenus.assign(found.begin(), found.end());
    popupStack.reserve(STACK_CAPACITY);
    backWalk.reserve(STACK_CAPACITY);
    for (const engine::Ref<UIMenuBase>& menu : allSubMenus)
        if (UIMenuBase* m = menu.Get()) InitSubMenu(*m);
    if (UIMenuBase* first = defaultMenu.Get()) {
        first->Show();
        HideAllExcept(first);
    } else {
        HideAll();
    }
}

void UIMenusController::InitSubMenu(UIMenuBase& menu) { menu.SetMenuController(this); }

void UIMenusController::HideAll() { HideAllExcept(nullptr); }

void UIMenusController::HideAllExcept(const UIMenuBase* except) {
    for (const engine::Ref<UIMenuBase>& menu : allSubMenus)
        if (UIMenuBase* m = menu.Get(); m && m != except) m->Hide();
}

void UIMenusController::PushPopup(UIMenuBase* popup) { popupStack.emplace_back(popup); }

void UIMenusController::PopPopup(const UIMenuBase* popup) {
    std::erase_if(popupStack, [popup](const engine::Ref<UIMenuBase>& entry) { return entry.Get() == popup; });
}

void UIMenusController::OnFrame() {
    if (!engine::Input::BackReleased() || popupStack.empty()) return;
    // OnBack usually hides its menu, which edits the stack: walk a copy.
    backWalk.assign(popupStack.begin(), popupStack.end());
    // With three entries, i runs 2, 1, 0: the test compares before decrementing, so the unsigned
    // index stays valid. OnBack returning true consumes the key; false passes it to the next older
    // entry.
    for (size_t i = backWalk.size(); i-- > 0;)
        if (UIMenuBase* m = backWalk[i].Get(); m && m->OnBack()) break;
}

}  // namespace ORV::UvelToolkit::UI
