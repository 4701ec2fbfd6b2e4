#include "game/levels/PositionsGrid.h"

engine::Vector3 PositionsGrid::GetLocalPositionIndex(int index) {
    if (zCount < 1) return engine::Vector3(0.f);  // no row to place anything in
    const int column = index / zCount;
    const int row = index - column * zCount;
    // The halves are real numbers, so an even count puts the centre between two lines.
    return {spacing * (static_cast<float>(column) - static_cast<float>(xCount) / 2.f + 0.5f), 0.f,
            spacing * (static_cast<float>(row) - static_cast<float>(zCount) / 2.f + 0.5f)};
}

int PositionsGrid::GetMaxCount() { return xCount < 1 || zCount < 1 ? 0 : xCount * zCount; }
