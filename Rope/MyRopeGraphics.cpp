#include "Rope/MyRopeGraphics.h"

namespace Rope {

void MyRopeGraphics::OnFrame() {
    const MyRope* r = rope.Get();
    if (!r) {
        linePoints.clear();
        return;
    }
    linePoints.resize(r->nodes.size());
    for (size_t i = 0; i < r->nodes.size(); ++i) linePoints[i] = r->nodes[i].position;
}

}  // namespace Rope
