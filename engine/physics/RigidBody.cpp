/*
 * Keeps a body's motion in two places: plain fields that serve while no Box2D body exists, and the
 * live b2Body once rt.body is set. The velocity setters write both and the getters prefer the
 * body. MoveTo and TurnTo just leave a request in rt for the physics step. World z travels as
 * Box2D y.
 */
#include "engine/physics/RigidBody.h"

#include <box2d/box2d.h>

#include "engine/core/SceneObject.h"
#include "engine/core/Transform.h"
#include "engine/physics/PhysicsWorld.h"

namespace engine {

// Leaves out rt, pendingForce and waiting moves, so a copy starts outside any world.
RigidBody::RigidBody(const RigidBody& other)
    : Component(other),
      mass(other.mass),
      linearDamping(other.linearDamping),
      angularDamping(other.angularDamping),
      kinematic(other.kinematic),
      fixedRotation(other.fixedRotation),
      velocity(other.velocity),
      angularVelocity(other.angularVelocity) {}

RigidBody::~RigidBody() {
    if (rt.world) rt.world->RemoveBody(*this);
}

void RigidBody::OnEnabled() {
    if (PhysicsWorld* w = PhysicsWorld::Find(GetScene())) w->AddBody(*this);
}

void RigidBody::OnDisabled() {
    if (rt.world) rt.world->RemoveBody(*this);
}

Vector3 RigidBody::Velocity() const {
    if (!rt.body) return {velocity.x, 0.f, velocity.z};
    b2Vec2 v = rt.body->GetLinearVelocity();
    return {v.x, 0.f, v.y};
}

void RigidBody::SetVelocity(const Vector3& v) {
    velocity = {v.x, 0.f, v.z};
    if (rt.body) rt.body->SetLinearVelocity(b2Vec2(v.x, v.z));
    // A kinematic move in progress must not overwrite what code sets now.
    rt.savedVelocity = velocity;
}

// Starts from Velocity(), so a live body's current speed counts: (1, 0, 2) plus (3, 5, 0) gives
// (4, 0, 2).
void RigidBody::AddVelocity(const Vector3& delta) { SetVelocity(Velocity() + Vector3(delta.x, 0.f, delta.z)); }

float RigidBody::AngularVelocity() const {
    // Box2D turns counter-clockwise in (x, z); the transform's yaw turns the other way.
    return rt.body ? -rt.body->GetAngularVelocity() : angularVelocity;
}

// With fixedRotation a w of 2 is stored as 0; without it the field keeps 2 and Box2D gets -2.
void RigidBody::SetAngularVelocity(float w) {
    angularVelocity = fixedRotation ? 0.f : w;
    // Box2D would still integrate a spin set on a body with fixed rotation.
    if (rt.body) rt.body->SetAngularVelocity(-angularVelocity);
    rt.savedAngular = angularVelocity;
}

void RigidBody::AddForce(const Vector3& force) {
    // The true wakes a sleeping body, which would otherwise ignore the force.
    if (rt.body) rt.body->ApplyForceToCenter(b2Vec2(force.x, force.z), true);
    else pendingForce += Vector3(force.x, 0.f, force.z);
}

void RigidBody::MoveTo(const Vector3& position) {
    // A second call before the step overwrites the first target; moves do not queue.
    rt.hasMoveTo = true;
    rt.movePosition = position;
}

void RigidBody::TurnTo(const Quaternion& rotation) {
    rt.hasTurnTo = true;
    rt.moveRotation = rotation;
}

Vector3 RigidBody::Position() const {
    Vector3 p = GetSceneObjectPtr() ? GetTransform().Position() : Vector3(0.f);
    if (rt.body) {
        b2Vec2 b = rt.body->GetPosition();
        p.x = b.x;
        p.z = b.y;
    }
    return p;
}

bool RigidBody::IsSleeping() const { return rt.body && !rt.body->IsAwake(); }

void RigidBody::WakeUp() {
    if (rt.body) rt.body->SetAwake(true);
}

}  // namespace engine
