#include "game/levels/PositionsLineBehind.h"

#include <cmath>

engine::Vector3 PositionsLineBehind::GetLocalPositionIndex(int index) {
    if (xCount < 1) return engine::Vector3(0.f);  // a row without room
    const int row = index / xCount;
    const int r = index % xCount;
    const int b = xCount % 2;
    const float half = static_cast<float>(xCount) / 2.f;
    float a;
    if (r % 2 == 0)
        a = std::fmod(static_cast<float>(r / 2) + half, static_cast<float>(xCount));
    else
        a = static_cast<float>(xCount / 2) - (1.f - 0.5f * static_cast<float>(b) + static_cast<float>(r / 2));
    // Odd counts centre a position on 0; even ones straddle it by half a spacing.
    const float x = spacing * (a - half + 0.5f * static_cast<float>(1 - b));
    return {x, -static_cast<float>(row) * spacing, 0.f};
}
