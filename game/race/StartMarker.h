#pragma once
// A racer's starting place in a section's start area, painted in that racer's colour when the
// racers are placed.
#include <string>

#include "engine/core/Object.h"
#include "game/race/ColorRopeString.h"

class StartMarker : public engine::Component {
public:
    engine::Ref<ColorRopeString> color;

    /// Paints the marker in `colorName` (sets the colour piece's name and repaints it).
    void Paint(const std::string& colorName);

    template <class V> void Visit(V& v) { v("color", color); }
};
