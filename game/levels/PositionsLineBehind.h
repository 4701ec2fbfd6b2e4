#pragma once
// Rows of xCount positions, each row filled from the centre outwards (alternately right and
// left), row k lying at y = -k x spacing: a crowd lined up behind its first row. Unbounded.
#include "game/levels/PositionsDef.h"

class PositionsLineBehind : public PositionsDef {
public:
    float spacing = 0.f;  // world units between neighbours and between rows
    int xCount = 1;       // positions per row

    engine::Vector3 GetLocalPositionIndex(int index) override;
    int GetMaxCount() override { return UNBOUNDED; }

    template <class V> void Visit(V& v) {
        v("spacing", spacing);
        v("xCount", xCount);
    }
};
