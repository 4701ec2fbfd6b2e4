/*
 * Copies the rope's node positions to the line renderer every frame, without changing the rope.
 */
#include "Rope/MyRopeGraphics.h"

#include "engine/core/Log.h"

namespace Rope {

void MyRopeGraphics::OnFrame() {
    engine::LineRenderer* l = line.Get();
    if (!l) {
        if (!warnedNoLine) engine::Log::Warning("MyRopeGraphics {} has no line renderer (line): its rope is not drawn", Name());
        warnedNoLine = true;
        return;
    }
    const MyRope* r = rope.Get();
    if (!r) {
        // Empties the line, so the last shape does not stay on screen once the rope is gone.
        l->SetPositionCount(0);
        return;
    }
    l->SetPositionCount(static_cast<int>(r->nodes.size()));
    for (size_t i = 0; i < r->nodes.size(); ++i) l->SetPosition(static_cast<int>(i), r->nodes[i].position);
}

}  // namespace Rope
