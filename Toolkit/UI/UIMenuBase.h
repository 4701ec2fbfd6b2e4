#pragma once
// A menu: a screen or popup on the user-interface canvas that can be shown and hidden, through
// the animation triggers "Show" and "Hide" when its animator has them, and that reports showing,
// hiding and interactions through event lists.
//
// A menu is on its controller's stack exactly from Show() to Hide(). With a "Hide" trigger the
// scene object stays active after Hide() so the hide animation can play; otherwise Hide()
// deactivates it at once. A missing animator, a missing trigger or an animator whose own object
// is switched off never fails: the trigger steps are skipped and hiding falls back to
// deactivation. Every menu lies below a UIMenusController, which hands itself to the menu at
// its creation.
#include <optional>
#include <string>
#include <string_view>

#include "engine/core/Component.h"
#include "engine/core/EventList.h"
#include "engine/core/SceneObject.h"
#include "engine/render/anim/Animator.h"

namespace ORV::UvelToolkit::UI {

class UIMenusController;

class UIMenuBase : public engine::Component {
public:
    /// (menu object's name)
    using UIMenuEvent = engine::EventList<const std::string&>;
    /// (menu object's name, interaction identifier)
    using UIMenuInteractionEvent = engine::EventList<const std::string&, const std::string&>;

    engine::Ref<engine::Animator> animator;             // may be empty
    engine::Ref<engine::SceneObject> toEnableOnShow;    // activated on every show, never deactivated
    bool hideOnBack = false;                            // the back key hides this menu
    UIMenuEvent onShow;
    UIMenuEvent onHide;
    UIMenuInteractionEvent onInteraction;
    engine::Ref<UIMenusController> menuController;      // set by the controller at its creation

    UIMenuBase() = default;
    /// A copy keeps the scene's settings; subscriptions and the controller belong to the original.
    UIMenuBase(const UIMenuBase& o)
        : engine::Component(o), animator(o.animator), toEnableOnShow(o.toEnableOnShow), hideOnBack(o.hideOnBack) {}

    template <class V> void Visit(V& v) {
        v("animator", animator);
        v("toEnableOnShow", toEnableOnShow);
        v("hideOnBack", hideOnBack);
    }

    /// Activates the menu (and toEnableOnShow), swaps the "Hide" trigger for "Show", raises
    /// onShow and pushes the menu on its controller's stack.
    virtual void Show();
    /// Raises onHide, takes every entry of the menu off the stack, swaps "Show" for "Hide" (or,
    /// without a "Hide" trigger, deactivates the menu at once).
    virtual void Hide();
    /// The back key reached this menu: hides it (through Hide(), so overrides run) and returns
    /// true when hideOnBack is set; otherwise false, and nothing happens.
    virtual bool OnBack();

    /// Deactivates the menu's object at once: no event, no stack change.
    void DisableNow();
    void SetMenuController(UIMenusController* controller);

protected:
    /// Resets the trigger `id` when the animator has a parameter of that name.
    void ResetTrigger(std::string_view id);
    /// The name hash of the animator's first parameter named exactly `name`; none without an
    /// animator, when the animator's own object is switched off (its own flag, not its
    /// parents'), or when no parameter has that name. Looked up on every call: nothing cached.
    std::optional<int> GetAnimParameter(std::string_view name) const;
    /// Raises onInteraction with the menu's object name and `interactionId`.
    void OnInteraction(const std::string& interactionId);

    /// The hash GetAnimParameter reports for a parameter name.
    static int AnimParameterHash(std::string_view name);
};

}  // namespace ORV::UvelToolkit::UI
