/*
 * Presents one body interface to the rope whether the state lives in an adapter or in the wrapper
 * itself. Getters and setters go to the adapter when there is one, and otherwise to the object's
 * transform and the wrapper's own velocity and mass. Enabling tries to bind the object's physics
 * body, and whatever stays without an adapter is what CollectSolverDriven hands out.
 */
#include "engine/rope/RigidBodyWrapper.h"

#include <algorithm>

#include "engine/core/SceneObject.h"
#include "engine/core/Transform.h"
#include "engine/physics/RigidBody.h"
#include "engine/rope/physics/PhysicsBodyAdapter.h"

namespace lumo {

namespace {
std::vector<RigidBodyWrapper*>& Registry() {
    static std::vector<RigidBodyWrapper*> all;
    return all;
}
}  // namespace

RigidBodyWrapper::~RigidBodyWrapper() {
    if (registered) std::erase(Registry(), this);
}

bool RigidBodyWrapper::BindPhysicsBody() {
    // An adapter already present wins, set or bound, so enabling again does not replace it.
    if (adapter) return true;
    engine::RigidBody* rb = GetSceneObjectPtr() ? GetSceneObject().Find<engine::RigidBody>() : nullptr;
    if (!rb) return false;
    adapter = std::make_unique<PhysicsBodyAdapter>(rb);
    boundAdapter = true;
    return true;
}

void RigidBodyWrapper::OnEnabled() {
    BindPhysicsBody();
    if (!registered) {
        Registry().push_back(this);
        registered = true;
    }
}

void RigidBodyWrapper::OnDisabled() {
    if (registered) {
        std::erase(Registry(), this);
        registered = false;
    }
}

void RigidBodyWrapper::CollectSolverDriven(const engine::Scene* scene, std::vector<RigidBodyWrapper*>& out) {
    for (RigidBodyWrapper* b : Registry())
        if (b->IsSolverDriven() && b->GetScene() == scene && b->IsEnabledInScene()) out.push_back(b);
}

// A bound adapter belongs to the other object's body, so only one given through SetAdapter is
// cloned. The cached owner and the registered flag start afresh as well.
RigidBodyWrapper::RigidBodyWrapper(const RigidBodyWrapper& other)
    : engine::Component(other), kinematicForParticles(other.kinematicForParticles), planar(other.planar),
      mass(other.mass), velocity(other.velocity), angularVelocity(other.angularVelocity),
      adapter(other.adapter && !other.boundAdapter ? other.adapter->Clone() : nullptr) {}

Vector3 RigidBodyWrapper::Position() const {
    if (adapter) return adapter->Position();
    return GetSceneObjectPtr() ? GetTransform().Position() : Vector3(0.f);
}

void RigidBodyWrapper::SetPosition(const Vector3& world) {
    if (adapter) {
        adapter->SetPosition(world);
    } else if (GetSceneObjectPtr()) {
        GetTransform().SetPosition(world);
    }
}

Vector3 RigidBodyWrapper::Velocity() const { return adapter ? adapter->Velocity() : velocity; }

void RigidBodyWrapper::SetVelocity(const Vector3& v) {
    if (adapter) {
        adapter->SetVelocity(v);
    } else {
        velocity = v;
    }
}

Vector3 RigidBodyWrapper::AngularVelocity() const { return adapter ? adapter->AngularVelocity() : angularVelocity; }

void RigidBodyWrapper::SetAngularVelocity(const Vector3& w) {
    if (adapter) {
        adapter->SetAngularVelocity(w);
    } else {
        angularVelocity = w;
    }
}

float RigidBodyWrapper::Mass() const { return adapter ? adapter->Mass() : mass; }

float RigidBodyWrapper::InverseMassForParticles() const {
    if (kinematicForParticles) return 0.f;
    float m = Mass();
    // A mass of 4 gives 0.25. Zero, negative, infinite or NaN mass gives 0, which particles see as
    // immovable, and the division by zero is avoided.
    return m > 0.f && std::isfinite(m) ? 1.f / m : 0.f;
}

// Going through the accessors makes the change land in the adapter or in the own fields, whichever
// holds the state.
void RigidBodyWrapper::AddVelocityChange(const Vector3& linear, const Vector3& angular) {
    SetVelocity(Velocity() + linear);
    SetAngularVelocity(AngularVelocity() + angular);
}

}  // namespace lumo
