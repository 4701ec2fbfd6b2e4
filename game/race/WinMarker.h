#pragma once
// Marks a section's end position (its transform); the section looks it up.
#include "engine/core/Component.h"

class WinMarker : public engine::Component {
public:
    template <class V> void Visit(V&) {}
};
