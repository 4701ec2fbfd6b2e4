#pragma once
// A capsule collider: a cylinder with hemispherical ends, `height` from end to end (caps
// included) along one local axis. An upright capsule (the usual racer) is a circle in the 2D
// world; a lying one is a box between two circles. A height below twice the radius gives a
// sphere.
#include "engine/physics/Collider.h"

namespace engine {

class CapsuleCollider final : public Collider {
public:
    enum class Direction { X_AXIS = 0, Y_AXIS = 1, Z_AXIS = 2 };

    Vector3 center{0.f};                    // local
    float radius = 0.5f;                    // local units; scaled by the larger of the two other axes
    float height = 2.f;                     // local units, caps included; scaled along `direction`
    Direction direction = Direction::Y_AXIS;

    ColliderWorldShape WorldShape() const override;
    ShapeParams Params() const override { return {center, Vector3(0.f), radius, height, static_cast<int>(direction)}; }

    template <class V> void Visit(V& v) {
        Collider::Visit(v);
        v("center", center);
        v("radius", radius);
        v("height", height);
        v("direction", direction);
    }
};

}  // namespace engine
