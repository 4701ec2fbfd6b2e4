/*
 * Turns a source generator's local point into a world point by rotation, then translation; the
 * source's scale is not applied.
 */
#include "game/levels/PositionsDisplay.h"

#include "engine/core/Transform.h"

engine::Vector3 PositionsDisplay::DisplayPoint(int index) const {
    PositionsDef* from = source.Get();
    if (!from) return GetTransform().Position();
    const engine::Transform& t = from->GetTransform();
    return t.Position() + t.Rotation() * from->GetLocalPositionIndex(index);
}
