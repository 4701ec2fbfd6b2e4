#pragma once
// How a screen wires the widgets the scene gives it (a button's click, a toggle's change) to its
// operations: one subscription per binding, dropped when the binding is bound again, unbound or
// destroyed, and simply forgotten when the widget goes first. A copied binding binds nothing
// (a copy of a screen wires its own widgets at its own set-up).
#include <utility>

#include "Toolkit/Vibration/VibrationManager.h"
#include "engine/core/EventList.h"
#include "engine/core/Object.h"
#include "engine/ui/Selectable.h"

template <class Widget, class... Args>
class UIWidgetBinding {
public:
    using Events = engine::EventList<Args...>;
    using Member = Events Widget::*;

    explicit UIWidgetBinding(Member member) : member(member) {}
    UIWidgetBinding(const UIWidgetBinding& o) : member(o.member) {}
    UIWidgetBinding& operator=(const UIWidgetBinding&) = delete;
    ~UIWidgetBinding() { Unbind(); }

    /// Subscribes `callback` to the widget's event, dropping the previous subscription. False
    /// (nothing bound) without a widget.
    bool Bind(Widget* target, typename Events::Callback callback) {
        Unbind();
        if (!target) return false;
        widget = target;
        token = (target->*member).Subscribe(std::move(callback));
        return true;
    }
    void Unbind() {
        if (Widget* w = widget.Get()) (w->*member).Unsubscribe(token);
        widget = nullptr;
        token = 0;
    }
    Widget* Get() const { return widget.Get(); }

private:
    Member member;
    engine::Ref<Widget> widget;
    engine::EventToken token = 0;
};

/// A button's clicks. Every click of a screen's button is felt as a small pulse before the
/// screen acts on it, through the same switch and window as the race's pulses (the settings
/// toggle turns them off; one right after a stronger pulse is dropped).
class UIClickBinding : public UIWidgetBinding<engine::ui::Button> {
public:
    UIClickBinding() : UIWidgetBinding(&engine::ui::Button::onClick) {}

    bool Bind(engine::ui::Button* target, Events::Callback callback) {
        return UIWidgetBinding::Bind(target, [callback = std::move(callback)] {
            using ORV::UvelToolkit::Vibration::VibrationManager;
            VibrationManager::Vibrate(VibrationManager::VibrationType::SMALL);
            if (callback) callback();
        });
    }
};

/// A toggle's changes (the new value).
class UIToggleBinding : public UIWidgetBinding<engine::ui::Toggle, bool> {
public:
    UIToggleBinding() : UIWidgetBinding(&engine::ui::Toggle::onValueChanged) {}
};
