#pragma once
// Marks an element whose touches belong to the user interface: a touch whose raycast hits it is
// never handed to the race (UIUtils::IsInputBlocked). A full-screen blocker under a popup keeps
// the racer still while the popup is up.
#include "engine/core/Component.h"

namespace ORV::UvelToolkit {

class UIInputBlocker : public engine::Component {
public:
    template <class V> void Visit(V&) {}
};

}  // namespace ORV::UvelToolkit
