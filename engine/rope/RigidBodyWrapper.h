#pragma once
// The rope's view of a rigid body, so that cables and bodies are solved together: a taut cable
// pulls its body and the body drags its cable.
//
// A body is either backed by a BodyAdapter (the physics layer's body: it has already been moved
// through the current physics step when the rope solver runs) or, with no adapter, is a point
// body of the wrapper's own that the rope solver moves itself (position = the object's transform,
// velocity and mass below). The solver runs after the physics world in a physics step (its
// system order is higher).
//
// When the wrapper is enabled without an adapter and its object has a physics RigidBody, it
// binds itself to that body (PhysicsBodyAdapter). A bound adapter is not copied with the wrapper:
// the copy binds to its own object's body.
#include <cstdint>
#include <memory>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Math.h"

namespace engine {
class Scene;
}

namespace lumo {

using engine::Vector3;

class Solver;

/// Bridge to a body of the physics layer. Positions are world units, velocities world units
/// per second (angular: radians per second).
class BodyAdapter {
public:
    virtual ~BodyAdapter() = default;
    virtual std::unique_ptr<BodyAdapter> Clone() const = 0;
    virtual Vector3 Position() const = 0;
    virtual void SetPosition(const Vector3& world) = 0;
    virtual Vector3 Velocity() const = 0;
    virtual void SetVelocity(const Vector3& v) = 0;
    virtual Vector3 AngularVelocity() const = 0;
    virtual void SetAngularVelocity(const Vector3& w) = 0;
    /// Mass in kilograms; <= 0 or infinite means the body cannot be moved by the rope.
    virtual float Mass() const = 0;
};

class RigidBodyWrapper : public engine::Component {
public:
    /// On: particles do not push or pull the body (it moves only by its own velocity and the
    /// particles pinned to it follow). Off: two-way coupling.
    bool kinematicForParticles = false;
    /// The body moves in the x–z plane only: the rope's pull on it is horizontal.
    bool planar = true;
    float mass = 1.f;           // kilograms, used without an adapter
    Vector3 velocity{0.f};      // world units per second, used without an adapter
    Vector3 angularVelocity{0.f};

    RigidBodyWrapper() = default;
    RigidBodyWrapper(const RigidBodyWrapper& other);
    ~RigidBodyWrapper() override;

    void SetAdapter(std::unique_ptr<BodyAdapter> a) {
        adapter = std::move(a);
        boundAdapter = false;
    }
    /// Binds to the physics RigidBody on this object when there is one and no adapter was set
    /// (done when the wrapper is enabled). True when the wrapper has an adapter afterwards.
    bool BindPhysicsBody();
    BodyAdapter* Adapter() const { return adapter.get(); }
    /// True when the solver itself moves the body (no adapter).
    bool IsSolverDriven() const { return adapter == nullptr; }

    Vector3 Position() const;
    void SetPosition(const Vector3& world);
    Vector3 Velocity() const;
    void SetVelocity(const Vector3& v);
    Vector3 AngularVelocity() const;
    void SetAngularVelocity(const Vector3& w);
    float Mass() const;
    /// 1 / mass, or 0 for a body the particles cannot move (kinematic for particles, no mass).
    float InverseMassForParticles() const;

    /// Adds `linear` (world units per second) and `angular` (radians per second) to the body's
    /// velocities at once.
    void AddVelocityChange(const Vector3& linear, const Vector3& angular);

    /// Enabled wrappers of `scene` without an adapter, in enabling order (appended to `out`).
    static void CollectSolverDriven(const engine::Scene* scene, std::vector<RigidBodyWrapper*>& out);

    template <class V> void Visit(V& v) {
        v("kinematicForParticles", kinematicForParticles);
        v("planar", planar);
        v("mass", mass);
    }

protected:
    void OnEnabled() override;
    void OnDisabled() override;

private:
    friend class Solver;

    std::unique_ptr<BodyAdapter> adapter;
    // The solver above this body, kept by the solvers while the scene's structure is the one it
    // was found in (each step asks it of every body).
    mutable const Solver* owner = nullptr;
    mutable std::uint64_t ownerStructure = 0;
    bool boundAdapter = false;  // made by BindPhysicsBody
    bool registered = false;
};

}  // namespace lumo
