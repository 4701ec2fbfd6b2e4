/*
 * Gives the rope solver a physics body to read and write through two references, the body and its
 * object's transform. Each call fetches the body afresh, so one lost between calls leads to a
 * fallback value or a dropped write.
 */
#include "engine/rope/physics/PhysicsBodyAdapter.h"

#include <cmath>

#include "engine/core/Transform.h"

namespace lumo {

// The transform is kept only when the body has a scene object. With both references empty,
// Position() gives the origin.
PhysicsBodyAdapter::PhysicsBodyAdapter(engine::RigidBody* b)
    : body(b), place(b && b->GetSceneObjectPtr() ? &b->GetTransform() : nullptr) {}

Vector3 PhysicsBodyAdapter::Position() const {
    if (const engine::RigidBody* b = body.Get()) return b->Position();
    const engine::Transform* t = place.Get();
    return t ? t->Position() : Vector3(0.f);
}

void PhysicsBodyAdapter::SetPosition(const Vector3& world) {
    engine::RigidBody* b = body.Get();
    if (!b || !std::isfinite(world.x) || !std::isfinite(world.y) || !std::isfinite(world.z)) return;
    b->GetTransform().SetPosition(world);
}

Vector3 PhysicsBodyAdapter::Velocity() const {
    const engine::RigidBody* b = body.Get();
    return b ? b->Velocity() : Vector3(0.f);
}

void PhysicsBodyAdapter::SetVelocity(const Vector3& v) {
    if (engine::RigidBody* b = body.Get(); b && std::isfinite(v.x) && std::isfinite(v.z)) b->SetVelocity(v);
}

Vector3 PhysicsBodyAdapter::AngularVelocity() const {
    const engine::RigidBody* b = body.Get();
    return b ? Vector3(0.f, b->AngularVelocity(), 0.f) : Vector3(0.f);
}

void PhysicsBodyAdapter::SetAngularVelocity(const Vector3& w) {
    if (engine::RigidBody* b = body.Get(); b && std::isfinite(w.y)) b->SetAngularVelocity(w.y);
}

float PhysicsBodyAdapter::Mass() const {
    const engine::RigidBody* b = body.Get();
    // An inverse mass made from INFINITY is 0, so corrections weighted by it leave the body where
    // it is.
    if (!b || b->kinematic || !b->IsEnabledInScene()) return INFINITY;
    return b->mass;
}

}  // namespace lumo
