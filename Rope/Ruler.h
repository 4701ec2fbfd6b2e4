#pragma once
// A measuring aid for scenes: a list of positions and a total length.
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Math.h"

namespace Rope {

class Ruler : public engine::Component {
public:
    std::vector<engine::Vector3> positions;
    float totalLength = 7.f;

    /// Makes sure there is a first entry and sets it to this object's world position.
    void ResetFirstPosition();

    template <class V> void Visit(V& v) {
        v("positions", positions);
        v("totalLength", totalLength);
    }
};

}  // namespace Rope
