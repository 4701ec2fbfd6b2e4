#pragma once
// How a screen wires the widgets the scene gives it (a button's click, a toggle's change) to its
// operations: one subscription per binding, dropped when the binding is bound again, unbound or
// destroyed, and simply forgotten when the widget goes first. A copied binding binds nothing
// (a copy of a screen wires its own widgets at its own set-up).
#include <utility>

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

/// A button's clicks.
class UIClickBinding : public UIWidgetBinding<engine::ui::Button> {
public:
    UIClickBinding() : UIWidgetBinding(&engine::ui::Button::onClick) {}
};

/// A toggle's changes (the new value).
class UIToggleBinding : public UIWidgetBinding<engine::ui::Toggle, bool> {
public:
    UIToggleBinding() : UIWidgetBinding(&engine::ui::Toggle::onValueChanged) {}
};
