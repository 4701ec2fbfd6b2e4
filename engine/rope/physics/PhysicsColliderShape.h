#pragma once
// The solid of a physics collider (box, sphere or capsule) as rope particles see it: each solver
// step it copies the collider's world shape (Collider::WorldShape) and answers with the matching
// built-in shape. A trigger, a switched-off collider or one that is gone is no solid at all:
// particles pass through it as bodies do.
#include <memory>

#include "engine/core/Object.h"
#include "engine/physics/Collider.h"
#include "engine/rope/ColliderShape.h"

namespace lumo {

class PhysicsColliderShape final : public ColliderShape {
public:
    explicit PhysicsColliderShape(engine::Collider* collider) : collider(collider) {}
    /// Keeps the world form of `other`, in the copy's own storage.
    PhysicsColliderShape(const PhysicsColliderShape& other);
    PhysicsColliderShape& operator=(const PhysicsColliderShape&) = delete;

    engine::Collider* Collider() const { return collider.Get(); }
    /// Points the shape at another collider (the world form is refreshed by UpdateWorld).
    void Bind(engine::Collider* c) {
        collider = c;
        active = nullptr;
    }
    /// True when the last UpdateWorld found a solid collider.
    bool IsSolid() const { return active != nullptr; }

    std::unique_ptr<ColliderShape> Clone() const override { return std::make_unique<PhysicsColliderShape>(*this); }
    /// Reads the collider's world shape; `owner` is not consulted (the collider has its own).
    void UpdateWorld(const engine::Transform& owner) override;
    /// Empty (min above max) when the collider is no solid.
    Aabb WorldBounds() const override;
    bool Penetration(const Vector3& point, float radius, Vector3& normal, float& depth) const override;

private:
    engine::Ref<engine::Collider> collider;
    BoxShape box;
    SphereShape sphere;
    CapsuleShape capsule;
    ColliderShape* active = nullptr;  // one of the three above, or null
};

}  // namespace lumo
