#pragma once
// Authoring companion of a position generator: shows a sphere of size sizeShown at each of its
// source's positions, coloured from red (first index) to blue (last). Nothing at run time; the
// tools read the points and colours through DisplayPoint.
#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/core/Object.h"
#include "game/levels/PositionsDef.h"

class PositionsDisplay : public engine::Component {
public:
    engine::Ref<PositionsDef> source;
    float sizeShown = 1.f;  // sphere diameter, world units

    /// Colour of `index` among `count` shown positions: red to blue (red for a single one).
    static engine::Color ColorOfIndex(int index, int count) {
        const float t = count > 1 ? static_cast<float>(index) / static_cast<float>(count - 1) : 0.f;
        return engine::Color::Lerp(engine::Color(1.f, 0.f, 0.f, 1.f), engine::Color(0.f, 0.f, 1.f, 1.f), t);
    }
    /// World position of `index` of the source (null source: this object's position).
    engine::Vector3 DisplayPoint(int index) const;

    template <class V> void Visit(V& v) {
        v("source", source);
        v("sizeShown", sizeShown);
    }
};
