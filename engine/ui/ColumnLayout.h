#pragma once
// Stacks the active children of its rectangle top to bottom in child order, `spacing` canvas
// units apart below `paddingTop`, each child keeping its own height and its horizontal placement.
// With `fitHeight` the rectangle's own height follows what it holds (plus `paddingBottom`), so a
// popup whose row is switched off closes up instead of showing a hole where the row was.
//
// A child whose anchors stretch it over the rectangle's height (a background, a shadow) is not a
// row: it is left where it is and takes no room. The layout writes the rows' vertical anchors,
// pivot and anchored position (the top edge) before each frame is drawn, so rows switched on or
// off during the frame are in place in that frame's picture.
#include "engine/core/Component.h"

namespace engine::ui {

class ColumnLayout : public Component {
public:
    float spacing = 0.f;        // canvas units between two rows
    float paddingTop = 0.f;     // canvas units above the first row
    float paddingBottom = 0.f;  // canvas units below the last row, when fitting the height
    bool fitHeight = false;     // the own height becomes the rows' (unless its anchors stretch it)

    template <class V> void Visit(V& v) {
        v("spacing", spacing);
        v("paddingTop", paddingTop);
        v("paddingBottom", paddingBottom);
        v("fitHeight", fitHeight);
    }

    /// Places the rows now (the frame hook calls it).
    void Arrange();

protected:
    void OnAfterFrame() override { Arrange(); }
};

}  // namespace engine::ui
