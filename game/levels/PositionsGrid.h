#pragma once
// A grid of xCount columns (along x) by zCount rows (along z), centred on the origin, z varying
// fastest: index i is column i / zCount, row i % zCount.
#include "game/levels/PositionsDef.h"

class PositionsGrid : public PositionsDef {
public:
    float spacing = 0.f;  // world units between neighbours
    int xCount = 1;
    int zCount = 1;

    engine::Vector3 GetLocalPositionIndex(int index) override;
    /// xCount x zCount (0 when either is below 1), held at the 32-bit limit instead of wrapping.
    int GetMaxCount() override;

    template <class V> void Visit(V& v) {
        v("spacing", spacing);
        v("xCount", xCount);
        v("zCount", zCount);
    }
};
