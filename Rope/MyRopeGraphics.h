#pragma once
// Draws a MyRope as a line: each frame the line renderer's points become the rope's node
// positions, in order (world space). The line's storage is reused, so a rope of steady length
// costs no allocation per frame.
#include "Rope/MyRope.h"
#include "engine/render/LineRenderer.h"

namespace Rope {

class MyRopeGraphics : public engine::Component {
public:
    MyRopeGraphics() = default;
    MyRopeGraphics(const MyRopeGraphics& o) : engine::Component(o), rope(o.rope), line(o.line) {}

    template <class V> void Visit(V& v) {
        v("rope", rope);
        v("line", line);
    }

    void SetRope(MyRope* r) { rope = r; }
    void SetLine(engine::LineRenderer* l) { line = l; }

protected:
    void OnFrame() override;

private:
    engine::Ref<MyRope> rope;
    engine::Ref<engine::LineRenderer> line;
    bool warnedNoLine = false;
};

}  // namespace Rope
