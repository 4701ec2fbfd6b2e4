#pragma once
// Marks a template (and every copy of it) as taking part in pooling. A copy belongs to the pool
// whose id it carries; it is handed out (`used`) or parked in that pool.
#include <cstdint>

#include "engine/core/Component.h"

namespace ORV::UvelToolkit::Pooling {

class PoolsManager;

class PooledObject : public engine::Component {
public:
    PooledObject() = default;
    PooledObject(const PooledObject& other);

    /// Id of the pool that owns this copy; -1: owned by no pool (a template, a plain copy).
    std::int32_t PoolId() const { return poolId; }
    /// True while handed out, false while parked.
    bool Used() const { return used; }

    /// Marks the object handed out and calls OnReset on its listeners (the object first, then
    /// depth first; inactive objects are not searched).
    void Use();
    /// Marks the object parked and calls OnRelease on its listeners, searched the same way.
    void Release();
    void AddToPool(std::int32_t id) { poolId = id; }
    void RemoveFromPool() { poolId = -1; }

    // Nothing is set in the scene: both fields are run-time state.
    template <class V> void Visit(V&) {}

protected:
    /// Warns when a copy that still belongs to a pool is destroyed directly.
    void OnDestroyed() override;

private:
    friend class PoolsManager;
    template <class F> void NotifyListeners(F&& call);

    std::int32_t poolId = -1;
    bool used = true;
    std::int32_t usedSlot = -1;  // index in its pool's handed-out list, -1 when not listed
};

}  // namespace ORV::UvelToolkit::Pooling
