#pragma once
// The scene's hook for menus that hide through an animation: a menu with a "Hide" trigger stays
// active after Hide() so that its hide clip can play, and nothing else ever switches it off.
// This component, on the menu's object, switches it off (UIMenuBase::DisableNow) once its
// animator has played the hidden state's clip to the end, and while the menu fades out it lets
// touches through (its CanvasGroup stops taking raycasts from the moment the menu is hidden), so
// a second tap on a button that is going away cannot press it again.
#include <string>

#include "Toolkit/UI/UIMenuBase.h"
#include "engine/core/Component.h"
#include "engine/core/EventList.h"
#include "engine/ui/Canvas.h"

namespace ORV::UvelToolkit::UI {

class UIMenuDisableOnHidden : public engine::Component {
public:
    engine::Ref<UIMenuBase> menu;           // the menu on the same object when not set
    std::string hiddenState = "Hidden";     // the animator state the "Hide" trigger leads to

    UIMenuDisableOnHidden() = default;
    /// A copy keeps the scene's settings; it subscribes at its own creation.
    UIMenuDisableOnHidden(const UIMenuDisableOnHidden& o) : engine::Component(o), menu(o.menu), hiddenState(o.hiddenState) {}
    ~UIMenuDisableOnHidden() override { Unsubscribe(); }

    template <class V> void Visit(V& v) {
        v("menu", menu);
        v("hiddenState", hiddenState);
    }

protected:
    void OnCreate() override;
    void OnAfterFrame() override;
    void OnDestroyed() override { Unsubscribe(); }

private:
    void SetTakesTouches(bool takes);
    void Unsubscribe();

    engine::Ref<UIMenuBase> subscribed;
    engine::EventToken showToken = 0, hideToken = 0;
    bool hidden = false;  // hidden since the last show
};

}  // namespace ORV::UvelToolkit::UI
