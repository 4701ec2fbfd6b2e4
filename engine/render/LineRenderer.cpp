/*
 * Bounds-checked access to the polyline's points, which are stored in a plain vector.
 */
#include "engine/render/LineRenderer.h"

#include <algorithm>

namespace engine {

// A negative count is taken as 0 and empties the line.
void LineRenderer::SetPositionCount(int count) { positions.resize(static_cast<size_t>(std::max(0, count))); }

void LineRenderer::SetPosition(int index, const Vector3& p) {
    if (index >= 0 && index < PositionCount()) positions[static_cast<size_t>(index)] = p;
}

Vector3 LineRenderer::GetPosition(int index) const {
    // An index out of range reads as the origin.
    return index >= 0 && index < PositionCount() ? positions[static_cast<size_t>(index)] : Vector3(0.f);
}

void LineRenderer::SetPositions(std::span<const Vector3> points) { positions.assign(points.begin(), points.end()); }

}  // namespace engine
