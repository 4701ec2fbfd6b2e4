/*
 * Pins the ruler's first position to its object, leaving later entries alone.
 */
#include "Rope/Ruler.h"

#include "engine/core/Transform.h"

namespace Rope {

void Ruler::ResetFirstPosition() {
    if (positions.empty()) positions.assign(1, engine::Vector3(0.f));
    positions[0] = GetTransform().Position();
}

}  // namespace Rope
