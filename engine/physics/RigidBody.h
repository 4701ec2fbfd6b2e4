#pragma once
// A body moved by the physics world. Its colliders are those on its object and below it (down
// to the next RigidBody). The world is 2D in the x-z plane: velocities are world vectors whose y
// is always 0 when read and ignored when written; rotation is yaw only (angular velocity about
// world +y, radians per second, positive turning +z towards +x, as the transform's yaw does).
// After each physics step the world writes the body's x, z and yaw into the transform; y (and
// any tilt) stays what code set.
//
// A kinematic body is moved only by its velocity and MoveTo / TurnTo; it pushes
// dynamic bodies and is not pushed. Note that two kinematic bodies, or a kinematic body and a
// static collider, never touch (no trigger reports between them) except when the static one is
// a trigger.
//
// Values written while the body is not in a physics world (no world yet, object inactive) are
// kept and handed to the body when it enters one.
#include <cstdint>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Math.h"

class b2Body;

namespace engine {

class PhysicsWorld;
class Collider;

class RigidBody final : public Component {
public:
    float mass = 1.f;              // kg, > 0
    float linearDamping = 0.f;     // 1/s
    float angularDamping = 0.05f;  // 1/s
    bool kinematic = false;
    bool fixedRotation = false;    // the physics never turns the body (code still may)

    RigidBody() = default;
    RigidBody(const RigidBody& other);
    ~RigidBody() override;

    /// World units per second, y = 0.
    Vector3 Velocity() const;
    void SetVelocity(const Vector3& velocity);
    /// Adds `delta` to the velocity (a velocity change, mass ignored).
    void AddVelocity(const Vector3& delta);
    /// Radians per second about world +y.
    float AngularVelocity() const;
    void SetAngularVelocity(float radiansPerSecond);
    /// A force in newtons (y ignored) acting at the centre of mass during the next step.
    void AddForce(const Vector3& force);

    /// Physics move to `position` (world) at the next physics step: a kinematic body travels
    /// there during the step (sweeping, pushing what is in the way) and keeps its own velocity
    /// afterwards; a dynamic body is placed there keeping its velocity. y is applied to the
    /// transform directly. A kinematic move longer than the solver allows in one step is a jump.
    void MoveTo(const Vector3& position);
    /// Physics turn to the yaw of `rotation` at the next physics step (tilt is set directly).
    void TurnTo(const Quaternion& rotation);

    /// Position of the body: x and z from the physics, y from the transform.
    Vector3 Position() const;
    bool IsInPhysicsWorld() const { return rt.world != nullptr; }
    bool IsSleeping() const;
    void WakeUp();
    /// The colliders whose fixtures hang on this body now.
    const std::vector<Collider*>& AttachedColliders() const { return rt.attached; }

    template <class V> void Visit(V& v) {
        v("mass", mass);
        v("linearDamping", linearDamping);
        v("angularDamping", angularDamping);
        v("kinematic", kinematic);
        v("fixedRotation", fixedRotation);
    }

protected:
    void OnEnabled() override;
    void OnDisabled() override;

private:
    friend class PhysicsWorld;
    struct b2Vec2Plain {
        float x = 0.f, y = 0.f;
    };
    struct Runtime {
        PhysicsWorld* world = nullptr;
        b2Body* body = nullptr;
        int index = -1;
        std::uint64_t version = 0;         // transform change version at the last sync
        std::vector<Collider*> attached;
        // Fields as last applied to the body.
        float mass = -1.f, linearDamping = -1.f, angularDamping = -1.f;
        bool kinematic = false, fixedRotation = false;
        bool massDirty = true;
        // Moves waiting for the next step.
        bool hasMoveTo = false, hasTurnTo = false;
        Vector3 movePosition{0.f};
        Quaternion moveRotation{1.f, 0.f, 0.f, 0.f};
        // Kinematic move of this step: targets, then velocities to restore after the step.
        bool kinematicMove = false, kinematicTurn = false;
        b2Vec2Plain kinematicTarget;
        float kinematicAngle = 0.f;
        bool restoreVelocity = false, restoreAngular = false;
        Vector3 savedVelocity{0.f};
        float savedAngular = 0.f;
    };
    Runtime rt;
    // Kept while the body is not in a world.
    Vector3 velocity{0.f};
    float angularVelocity = 0.f;
    Vector3 pendingForce{0.f};
};

}  // namespace engine
