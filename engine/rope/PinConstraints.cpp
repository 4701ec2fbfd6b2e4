/*
 * Stores a rope's pins in batches, each split into an active front and an idle tail, so that
 * switching a pin off costs one swap and a newly added pin stays idle.
 */
#include "engine/rope/PinConstraints.h"

#include <algorithm>
#include <utility>

#include "engine/rope/ColliderWrapper.h"

namespace lumo {

int PinBatch::AddPin(int solverIndex, ColliderWrapper* collider, const Vector3& offset,
                     const Quaternion& restOrientation, float linearCompliance, float rotationalCompliance,
                     float breakThreshold) {
    Pin p;
    p.solverIndex = solverIndex;
    p.collider = collider;
    p.offset = offset;
    p.restOrientation = restOrientation;
    p.linearCompliance = std::max(0.f, linearCompliance);
    p.rotationalCompliance = std::max(0.f, rotationalCompliance);
    p.breakThreshold = breakThreshold;
    pins.push_back(p);
    return Count() - 1;
}

void PinBatch::SetActiveCount(int count) { activeCount = std::clamp(count, 0, Count()); }

void PinBatch::DeactivateConstraint(int index) {
    if (!IsActive(index)) return;
    // With 3 active pins, deactivating index 0 swaps it with index 2 and leaves 2 active; the pin
    // that was at 2 now answers to 0.
    std::swap(pins[static_cast<size_t>(index)], pins[static_cast<size_t>(activeCount - 1)]);
    --activeCount;
}

void PinBatch::Clear() {
    pins.clear();
    activeCount = 0;
}

int PinConstraints::ActivePinCount() const {
    int n = 0;
    for (const PinBatch& b : batches) n += b.ActiveCount();
    return n;
}

}  // namespace lumo
