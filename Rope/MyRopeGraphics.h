#pragma once
// Draws a MyRope as a line: each frame the line's points become the rope's node positions. The
// line is plain data (point count and points) that the renderer's line drawing reads.
#include <vector>

#include "Rope/MyRope.h"

namespace Rope {

class MyRopeGraphics : public engine::Component {
public:
    engine::Ref<MyRope> rope;

    int PositionCount() const { return static_cast<int>(linePoints.size()); }
    const std::vector<Vector3>& LinePoints() const { return linePoints; }

    template <class V> void Visit(V& v) { v("rope", rope); }

protected:
    void OnFrame() override;

private:
    std::vector<Vector3> linePoints;  // reused: grows only when the rope gains nodes
};

}  // namespace Rope
