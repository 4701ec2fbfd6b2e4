#include "game/levels/PositionsPyramidalStairs.h"

engine::Vector3 PositionsPyramidalStairs::GetLocalPositionIndex(int index) {
    return ListedPosition(positions, index, "PositionsPyramidalStairs");
}

void PositionsPyramidalStairs::Compute() {
    // The walks only move towards z = 0 while z is below it, so a spacing of 0 or less (rows at
    // or in front of the origin) adds the row points and never loops.
    positions.clear();
    positions.emplace_back(0.f, 0.f, 0.f);
    engine::Vector3 o(0.f);
    for (int row = 0; row < maxZBack; ++row) {
        o.z -= zSpacing;
        positions.push_back(o);
        FillToTop(o);
    }
}

void PositionsPyramidalStairs::FillToTop(engine::Vector3 q) {
    while (q.z < 0.f) {
        FillSides(q);
        q.y += ySpacing;
        q.z += zSpacing;
        positions.push_back(q);
    }
}

void PositionsPyramidalStairs::FillSides(engine::Vector3 q) {
    engine::Vector3 left = q;
    engine::Vector3 right = q;
    while (right.z < 0.f) {
        left.x -= xSpacing;
        left.z += zSpacing;
        positions.push_back(left);
        right.z += zSpacing;
        right.x += xSpacing;
        positions.push_back(right);
    }
}
