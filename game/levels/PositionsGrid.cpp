#include "game/levels/PositionsGrid.h"

#include <cstdint>
#include <limits>

engine::Vector3 PositionsGrid::GetLocalPositionIndex(int index) {
    if (zCount < 1) return engine::Vector3(0.f);  // no row to place anything in
    const int column = index / zCount;
    const int row = index - column * zCount;
    // The halves are real numbers, so an even count puts the centre between two lines.
    return {spacing * (static_cast<float>(column) - static_cast<float>(xCount) / 2.f + 0.5f), 0.f,
            spacing * (static_cast<float>(row) - static_cast<float>(zCount) / 2.f + 0.5f)};
}

int PositionsGrid::GetMaxCount() {
    if (xCount < 1 || zCount < 1) return 0;
    // The product in 64 bits, held at the 32-bit limit: 70000 x 70000 must not wrap into a
    // count that looks sane.
    const std::int64_t count = static_cast<std::int64_t>(xCount) * zCount;
    return count > std::numeric_limits<int>::max() ? std::numeric_limits<int>::max() : static_cast<int>(count);
}
