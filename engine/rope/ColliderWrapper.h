#pragma once
// A thing rope particles can be pinned to and, when it has a shape, collide with: a transform
// plus an optional solid. Pins follow the transform of the wrapper's object (and, when a
// RigidBodyWrapper sits on the object or above it, are coupled with that body both ways).
//
// The solid is, first found: a shape handed over with SetShape; one of the built-in kinds
// described by the fields below; or, with `shape` NONE and `usePhysicsCollider` on, the physics
// collider (box, sphere or capsule) on the same object, bound when the wrapper is enabled and on
// RefreshBody. A trigger collider is a pin target only: particles pass through it.
#include <memory>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Object.h"
#include "engine/rope/ColliderShape.h"
#include "engine/rope/RigidBodyWrapper.h"

namespace engine {
class Collider;
class Scene;
}

namespace lumo {

class RigidBodyWrapper;

enum class ShapeKind { NONE = 0, BOX = 1, SPHERE = 2, CAPSULE = 3 };

class ColliderWrapper : public engine::Component {
public:
    ShapeKind shape = ShapeKind::NONE;  // built-in solid; NONE: a pin target only
    Vector3 center{0.f};                // local centre of the solid
    Vector3 size{1.f};                  // box size, local units
    float radius = 0.5f;                // sphere / capsule radius, local units
    float height = 2.f;                 // capsule length tip to tip, local units
    int axis = 1;                       // capsule axis: 0 x, 1 y, 2 z
    Filter filter = DEFAULT_FILTER;     // which particles touch the solid
    bool usePhysicsCollider = true;     // with shape NONE: collide with this object's collider

    ColliderWrapper() = default;
    ColliderWrapper(const ColliderWrapper& other);
    ~ColliderWrapper() override;

    /// Replaces the built-in solid by `custom` (null: back to the built-in fields).
    void SetShape(std::unique_ptr<ColliderShape> custom);
    /// The solid particles collide with, or null when there is none. The world form is as of
    /// the last UpdateWorldShape.
    ColliderShape* Shape();
    /// Refreshes the solid's world form from this object's transform.
    void UpdateWorldShape();

    /// The rigid-body wrapper on this object or its nearest ancestor (looked up when the
    /// wrapper is enabled and on RefreshBody), or null.
    RigidBodyWrapper* Body() const { return body.Get(); }
    /// Looks up the body again, and the physics collider (see the banner).
    void RefreshBody();
    /// The physics collider whose shape the wrapper uses, or null.
    engine::Collider* BoundCollider() const;

    /// Enabled wrappers of `scene` with a solid, in enabling order (appended to `out`).
    static void CollectSolids(const engine::Scene* scene, std::vector<ColliderWrapper*>& out);

    template <class V> void Visit(V& v) {
        v("shape", shape);
        v("center", center);
        v("size", size);
        v("radius", radius);
        v("height", height);
        v("axis", axis);
        v("filter", filter);
        v("usePhysicsCollider", usePhysicsCollider);
    }

protected:
    void OnEnabled() override;
    void OnDisabled() override;

private:
    void BindPhysicsCollider();

    std::unique_ptr<ColliderShape> custom;
    // Bound to this object's collider; never copied (a copy binds to its own object's).
    std::unique_ptr<ColliderShape> physicsShape;
    BoxShape box;
    SphereShape sphere;
    CapsuleShape capsule;
    engine::Ref<RigidBodyWrapper> body;
    bool registered = false;
};

}  // namespace lumo
