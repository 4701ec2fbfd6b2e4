#pragma once
// What a click sound listens to on its object: a button's click event and a toggle's
// value-changed event. The UI widgets implement these (the toolkit does not know them), so any
// component can take part, and tests can click without a UI.
#include "engine/core/EventList.h"

namespace ORV::UvelToolkit {

/// A widget that can be clicked.
class IClickable {
public:
    virtual ~IClickable() = default;
    /// Invoked on every click.
    virtual engine::EventList<>& OnClicked() = 0;
};

/// A widget with an on/off value.
class IToggleable {
public:
    virtual ~IToggleable() = default;
    /// Invoked with the new value on every change, on and off alike.
    virtual engine::EventList<bool>& OnValueChanged() = 0;
};

}  // namespace ORV::UvelToolkit
