/*
 * Answers bounds and penetration queries by handing them to one of three member shapes.
 * UpdateWorld() picks and fills that shape, so it has to run after construction or Bind() and
 * again whenever the collider may have moved.
 */
#include "engine/rope/physics/PhysicsColliderShape.h"

namespace lumo {

PhysicsColliderShape::PhysicsColliderShape(const PhysicsColliderShape& other)
    : ColliderShape(other), collider(other.collider), box(other.box), sphere(other.sphere), capsule(other.capsule) {
    // `active` points into the owner's own members: a copied pointer would answer from `other`.
    if (other.active == &other.box) active = &box;
    else if (other.active == &other.sphere) active = &sphere;
    else if (other.active == &other.capsule) active = &capsule;
}

void PhysicsColliderShape::UpdateWorld(const engine::Transform&) {
    // Cleared first, so the early return below leaves no solid from the step before.
    active = nullptr;
    const engine::Collider* c = collider.Get();
    if (!c || c->isTrigger || !c->IsEnabledInScene()) return;
    const engine::ColliderWorldShape ws = c->WorldShape();
    switch (ws.kind) {
        case engine::ColliderWorldShape::Kind::BOX:
            box.SetWorld(ws.center, ws.rotation, ws.halfExtents);
            active = &box;
            break;
        case engine::ColliderWorldShape::Kind::SPHERE:
            sphere.SetWorld(ws.center, ws.radius);
            active = &sphere;
            break;
        case engine::ColliderWorldShape::Kind::CAPSULE:
            capsule.SetWorld(ws.segmentA, ws.segmentB, ws.radius);
            active = &capsule;
            break;
    }
}

Aabb PhysicsColliderShape::WorldBounds() const {
    // With min above max, these bounds fail an ordinary overlap test against a finite box.
    if (!active) return {Vector3(INFINITY), Vector3(-INFINITY)};
    return active->WorldBounds();
}

bool PhysicsColliderShape::Penetration(const Vector3& point, float radius, Vector3& normal, float& depth) const {
    // Without an active shape this returns false and leaves `normal` and `depth` unwritten.
    return active && active->Penetration(point, radius, normal, depth);
}

}  // namespace lumo
