#pragma once
// A physics body as the rope solver sees it. The physics world has already moved the body
// through the current physics step when the solver runs (the solver's system comes after the
// world's); what the rope changes is written back to the body at the end of the solver's step.
//
// Positions: x and z are the body's, y the transform's (the physics is planar). A new position
// goes to the transform, which the physics world takes up when the solver syncs it after its
// write-back. A kinematic body, a body that is gone or switched off cannot be moved by the rope
// (infinite mass); a body that is gone reads as standing still at its object's position and
// writes to it are dropped, as are positions and velocities that are not numbers.
#include <memory>

#include "engine/core/Object.h"
#include "engine/core/Transform.h"
#include "engine/physics/RigidBody.h"
#include "engine/rope/RigidBodyWrapper.h"

namespace lumo {

class PhysicsBodyAdapter final : public BodyAdapter {
public:
    explicit PhysicsBodyAdapter(engine::RigidBody* body);

    engine::RigidBody* Body() const { return body.Get(); }

    std::unique_ptr<BodyAdapter> Clone() const override { return std::make_unique<PhysicsBodyAdapter>(*this); }
    Vector3 Position() const override;
    void SetPosition(const Vector3& world) override;
    Vector3 Velocity() const override;
    void SetVelocity(const Vector3& v) override;
    /// About world +y only.
    Vector3 AngularVelocity() const override;
    void SetAngularVelocity(const Vector3& w) override;
    float Mass() const override;

private:
    engine::Ref<engine::RigidBody> body;
    engine::Ref<engine::Transform> place;  // the body's object: where a body that is gone stood
};

}  // namespace lumo
