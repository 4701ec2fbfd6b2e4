#pragma once
// Minimal stand-in, replaced by the camera branch: the rectangle within which the camera follows
// the player (full size, x along world x and y along world z, centred on the object).
#include "engine/core/Component.h"
#include "engine/core/Math.h"

class CameraBorder : public engine::Component {
public:
    engine::Vector2 borders{0.f, 0.f};

    template <class V> void Visit(V& v) { v("borders", borders); }
};
