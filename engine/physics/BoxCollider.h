#pragma once
// A box collider: `size` along the object's local axes, centred at `center` (local units).
#include "engine/physics/Collider.h"

namespace engine {

class BoxCollider final : public Collider {
public:
    Vector3 center{0.f};   // local
    Vector3 size{1.f};     // local; scaled by the object's world scale

    ColliderWorldShape WorldShape() const override;
    ShapeParams Params() const override { return {center, size, 0.f, 0.f, 0}; }

    template <class V> void Visit(V& v) {
        Collider::Visit(v);
        v("center", center);
        v("size", size);
    }
};

}  // namespace engine
