#pragma once
// The rectangle a section lets the camera rig roam in: `borders` is its full size (x along world
// x, y along world z), centred on the component's world position. The rig asks it to hold each
// new position some way inside the rectangle, so the view never runs off the course.
#include "engine/core/Component.h"
#include "engine/core/Math.h"

class CameraBorder : public engine::Component {
public:
    engine::Vector2 borders{0.f};  // world units: width along x, length along z

    /// `newPos` held inside the rectangle shrunk by `borderOffset` on each side (x on x, y on z);
    /// y comes back unchanged. A value below the range's lower end becomes the lower end, else
    /// one above its upper end becomes the upper end: when the offset exceeds half the border the
    /// range is inverted and that rule still decides, in that order.
    engine::Vector3 Clamp(engine::Vector3 newPos, engine::Vector2 borderOffset) const;

    template <class V> void Visit(V& v) { v("borders", borders); }
};
