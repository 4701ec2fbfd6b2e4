#pragma once
// Lays the active children of its rectangle out in one centred row, left to right in child
// order, `spacing` canvas units apart, each child keeping its own size. It writes the children's
// anchored positions (anchors and pivots are set to the middle) before each frame is drawn, so
// children added or switched on during the frame are in place in that frame's picture.
#include "engine/core/Component.h"

namespace engine::ui {

class RowLayout : public Component {
public:
    float spacing = 0.f;  // canvas units between two neighbours

    template <class V> void Visit(V& v) { v("spacing", spacing); }

    /// Places the children now (the frame hook calls it).
    void Arrange();

protected:
    void OnAfterFrame() override { Arrange(); }
};

}  // namespace engine::ui
