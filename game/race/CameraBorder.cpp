#include "game/race/CameraBorder.h"

#include "engine/core/Transform.h"

namespace {
// Not std::clamp: an inverted range is allowed here and the lower end is tested first.
float HoldToRange(float value, float low, float high) {
    if (value < low) return low;
    if (value > high) return high;
    return value;
}
}  // namespace

engine::Vector3 CameraBorder::Clamp(engine::Vector3 newPos, engine::Vector2 borderOffset) const {
    const engine::Vector3 c = GetTransform().Position();
    const float hx = borders.x * 0.5f - borderOffset.x;
    const float hz = borders.y * 0.5f - borderOffset.y;
    newPos.x = HoldToRange(newPos.x, c.x - hx, c.x + hx);
    newPos.z = HoldToRange(newPos.z, c.z - hz, c.z + hz);
    return newPos;
}
