#pragma once
// Pins hold rope particles to collider wrappers. Pins come in batches; a batch keeps its active
// pins first: the first ActiveCount() pins act, the rest are kept but do nothing. Deactivating a
// pin swaps it with the last active one and shortens the active range, so pin indices of a batch
// move when pins are deactivated.
//
// Changes reach the solver when the rope's SetConstraintsDirty is called (from its next step).
#include <limits>
#include <vector>

#include "engine/core/Math.h"
#include "engine/core/Object.h"
#include "engine/rope/ColliderWrapper.h"

namespace lumo {

using engine::Quaternion;
using engine::Vector3;

class ColliderWrapper;

struct Pin {
    int solverIndex = -1;
    engine::Ref<ColliderWrapper> collider;
    Vector3 offset{0.f};                          // in the collider's local space
    Quaternion restOrientation{1.f, 0.f, 0.f, 0.f};
    float linearCompliance = 0.f;                 // metres per newton; 0 = rigid
    float rotationalCompliance = 0.f;             // kept for oriented particles; unused here
    float breakThreshold = std::numeric_limits<float>::infinity();  // newtons
};

class PinBatch {
public:
    /// Appends a pin (inactive until the active count covers it). Returns its index.
    int AddPin(int solverIndex, ColliderWrapper* collider, const Vector3& offset, const Quaternion& restOrientation,
               float linearCompliance, float rotationalCompliance, float breakThreshold);
    int Count() const { return static_cast<int>(pins.size()); }
    int ActiveCount() const { return activeCount; }
    /// Clamped to [0, Count()].
    void SetActiveCount(int count);
    bool IsActive(int index) const { return index >= 0 && index < activeCount; }
    /// Makes pin `index` inactive (swapped behind the active ones). Inactive or unknown: no-op.
    void DeactivateConstraint(int index);
    const Pin& PinAt(int index) const { return pins[static_cast<size_t>(index)]; }
    Pin& PinAt(int index) { return pins[static_cast<size_t>(index)]; }
    void Clear();

private:
    std::vector<Pin> pins;
    int activeCount = 0;
};

/// All pin batches of one rope, in insertion order.
class PinConstraints {
public:
    void RemoveAllBatches() { batches.clear(); }
    void AddBatch(PinBatch batch) { batches.push_back(std::move(batch)); }
    int BatchCount() const { return static_cast<int>(batches.size()); }
    PinBatch& GetBatch(int index) { return batches[static_cast<size_t>(index)]; }
    const PinBatch& GetBatch(int index) const { return batches[static_cast<size_t>(index)]; }
    /// Total active pins of all batches.
    int ActivePinCount() const;

private:
    std::vector<PinBatch> batches;
};

}  // namespace lumo
