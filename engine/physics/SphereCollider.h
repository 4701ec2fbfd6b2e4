#pragma once
// A sphere collider centred at `center` (local); the radius scales by the largest axis of the
// object's world scale.
#include "engine/physics/Collider.h"

namespace engine {

class SphereCollider final : public Collider {
public:
    Vector3 center{0.f};   // local
    float radius = 0.5f;   // local units

    ColliderWorldShape WorldShape() const override;
    ShapeParams Params() const override { return {center, Vector3(0.f), radius, 0.f, 0}; }

    template <class V> void Visit(V& v) {
        Collider::Visit(v);
        v("center", center);
        v("radius", radius);
    }
};

}  // namespace engine
