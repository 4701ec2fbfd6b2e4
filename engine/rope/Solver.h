#pragma once
// The particle solver that moves every rope below it. It owns the particle arrays (a fixed
// capacity, allocated once) and, each physics step, advances its ropes with XPBD in substeps:
//
//   per substep: integrate (gravity, damping) -> rigid pins to fixed targets -> distance
//   constraints -> bending (two segments in a row bend by at most the blueprint's maxBend, a
//   soft limit) -> pins to bodies and compliant pins -> tethers (no particle farther from a
//   fixed end than the rope's rest length up to it, plus the allowed stretch; the same bound
//   holds a pinned body) -> ground (with Coulomb friction) and collider contacts -> the bodies'
//   velocity bound. A particle's velocity is its last substep's displacement over the substep
//   time (Verlet form), written back once per step.
//
// Velocities are bounded: no particle moves faster than maxParticleSpeed, and the rope never
// moves a body faster than the body's own speed at the start of the step plus maxBodySpeedGain
// (what it hands back as velocity and how far it carries the body both). Stopping a body is
// never limited. A body teleported far past its cable's reach, or a cable grown by many units
// at once, is then drawn along at a bounded speed instead of being thrown; the constraints catch
// up over the following steps.
//
// Solids. Particles collide with the solids of the collider wrappers in the scene and, with
// collidePhysicsSolids on, with the solid colliders of the scene's physics world on the chosen
// layers (say, those racers meet), so that walls, kerbs and closed doors stop cables with nothing
// added to them (a door switches its collider off while open, which lets cables through), and a
// collider only the navigation sees does not. Left out of the physics solids are triggers,
// floor colliders (the ground plane stands for them), colliders whose object carries a collider
// wrapper (the wrapper speaks for its object: its own shape, its filter, or no solid at all) and
// colliders on a body the physics moves, such as a racer (a body that should push cables and be
// pulled by them carries the rope's wrappers). Every solid whose bounds reach a rope's is tested
// against its particles; there is no cap.
//
// A particle pinned rigidly to a fixed target (no body, or one the rope cannot move) is placed
// on it and then moved by nothing else: it has infinite mass in the distance constraints and the
// tethers, and a body pinned to the same particle (a plug in a fixed socket) is pulled onto it by
// its pin instead of pulling it away. The tether's bound on bodies skips such a body.
//
// During a step the particles live in per-rope structure-of-arrays in split order (even
// elements, then odd ones) so that the per-particle passes and each colour of distance
// constraints are branch-free unit-stride loops the compiler vectorises.
//
// Bodies pinned to or touching a rope are solved in the same substeps as point masses (two-way
// coupling) and get their new position and velocity at the end of the step. Bodies without a
// physics adapter are moved every step by the nearest solver above them (a cable's plug: the
// solver of its racer, when each racer has one), or by every solver of the scene when no solver
// is above them. Bodies backed by a physics adapter must already have been moved through the step, so
// the solver's system order puts it after the physics world; after writing moved physics bodies
// back it syncs the scene's physics world, so the bodies stand where the rope left them.
//
// The solver is a component (ropes find it above them in the hierarchy) and registers itself as
// a system of its scene while enabled. After warm-up a step allocates nothing.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Scene.h"
#include "engine/rope/ColliderShape.h"

namespace engine {
class Collider;
class PhysicsWorld;
}

namespace lumo {

class Rope;
class RigidBodyWrapper;
class ColliderWrapper;
class PhysicsColliderShape;

class Solver : public engine::Component, public engine::SceneSystem {
public:
    Vector3 gravity{0.f, -9.81f, 0.f};  // world units per second squared
    int substeps = 8;                   // per physics step
    int iterations = 1;                 // distance-constraint passes per substep
    float damping = 0.5f;               // particle velocity damping, per second
    int maxParticles = 4096;            // capacity of the particle arrays
    bool groundContact = true;          // particles stay above the plane y = groundHeight
    float groundHeight = 0.f;
    float maxParticleSpeed = 30.f;      // world units per second; 0 or less: unbounded
    float maxBodySpeedGain = 10.f;      // world units per second over a body's own; 0 or less: unbounded
    bool collidePhysicsSolids = true;   // the physics world's solid colliders stop particles
    /// Layers whose physics colliders are solids (names of the layer table), joined by every
    /// layer that `solidLayersOf` meets in the layer table (naming the racers' layer there stops
    /// cables with whatever stops racers). Both empty: every layer. Read at each step: a change takes effect at the
    /// next one.
    std::vector<std::string> solidLayers;
    std::string solidLayersOf;

    Solver();
    /// Copies the settings only; the copy holds no particles and no ropes.
    Solver(const Solver& other);
    ~Solver() override;

    /// Advances every active rope by `dt` seconds (what the scene's physics step calls).
    void Step(float dt);
    void OnPhysicsStep(float dt) override { Step(dt); }  // the scene system's hook
    /// After the physics world (order 0), which moves the bodies the ropes hold.
    static constexpr int SYSTEM_ORDER = 100;
    int SystemOrder() const override { return SYSTEM_ORDER; }

    // Particle storage, indexed by solver index.
    int ParticleCapacity() const { return static_cast<int>(positions.size()); }
    int UsedParticleCount() const { return usedParticles; }
    bool IsValidIndex(int i) const { return i >= 0 && i < ParticleCapacity(); }
    Vector3 Position(int i) const { return positions[static_cast<size_t>(i)]; }
    Vector3 Velocity(int i) const { return velocities[static_cast<size_t>(i)]; }
    float InverseMass(int i) const { return invMasses[static_cast<size_t>(i)]; }
    float Radius(int i) const { return radii[static_cast<size_t>(i)]; }
    Filter ParticleFilter(int i) const { return filters[static_cast<size_t>(i)]; }
    /// Moves a particle (no velocity change).
    void SetPosition(int i, const Vector3& p) {
        positions[static_cast<size_t>(i)] = p;
        ++positionsVersion;
    }
    void SetVelocity(int i, const Vector3& v) { velocities[static_cast<size_t>(i)] = v; }

    size_t RopeCount() const { return ropes.size(); }
    /// Solids tested in the last step: wrappers' and physics colliders near a rope (diagnostics).
    size_t SolidCount() const { return solids.size(); }
    /// Solids `rope` was tested against in the last step (0 for a rope of another solver).
    size_t CandidateCount(const Rope& rope) const;

    template <class V> void Visit(V& v) {
        v("gravity", gravity);
        v("substeps", substeps);
        v("iterations", iterations);
        v("damping", damping);
        v("maxParticles", maxParticles);
        v("groundContact", groundContact);
        v("groundHeight", groundHeight);
        v("maxParticleSpeed", maxParticleSpeed);
        v("maxBodySpeedGain", maxBodySpeedGain);
        v("collidePhysicsSolids", collidePhysicsSolids);
        v("solidLayers", solidLayers);
        v("solidLayersOf", solidLayersOf);
    }

protected:
    using engine::Component::OnPhysicsStep;  // the component's own hook, not hidden by the system's
    void OnEnabled() override;
    void OnDisabled() override;
    void OnDestroyed() override;

private:
    friend class Rope;
    friend class RopeCursor;

    /// A body taking part in the current step, moved as a point mass through the substeps.
    struct BodyState {
        RigidBodyWrapper* wrapper = nullptr;
        Vector3 x{0.f};          // substep position
        Vector3 prev{0.f};       // position before the current substep
        Vector3 v{0.f};
        Vector3 reference{0.f};  // position at which shapes' world forms were computed
        Vector3 startVelocity{0.f};
        float invMass = 0.f;
        bool planar = true;
    };
    struct Solid {
        ColliderWrapper* wrapper = nullptr;   // null for a physics collider's solid
        ColliderShape* shape = nullptr;
        Aabb bounds;
        Filter filter = DEFAULT_FILTER;
        int body = -1;
    };

    // Particle ranges: a rope takes one contiguous block for its active and spare particles.
    int Allocate(int count);
    void Release(int base, int count);
    void EnsureStorage();
    void AddRope(Rope* rope);
    void RemoveRope(Rope* rope);
    /// Index of `body` in the step's body list (added on first use); -1 for none.
    int BodySlot(RigidBodyWrapper* body, float dt);
    /// Whether this solver moves `body` this step: every physics-backed body it touches, and of
    /// the bodies solvers move themselves (a cable's plug) those whose nearest solver above is
    /// this one, so a scene with a solver per racer never moves a plug twice. A solver-driven
    /// body with no solver above it is moved by every solver of the scene.
    bool Moves(const RigidBodyWrapper& body) const;
    void CollectSolids();
    /// Adds the physics colliders whose bounds reach `box` to the solids (once each) and to
    /// `candidates`.
    void CollectPhysicsSolids(const engine::PhysicsWorld& world, const Aabb& box, std::vector<int>& candidates);
    /// Index in `solids` of the solid of physics collider `c`, made on first use; -1 when `c`
    /// is no solid for ropes.
    int PhysicsSolid(engine::Collider& c);
    std::uint32_t SolidLayerMask();
    /// Room for `colliders` physics solids in every buffer the step fills.
    void ReservePhysicsSolids(size_t colliders);
    /// Holds every body to its own speed at the step's start plus maxBodySpeedGain.
    void BoundBodies(float h);
    /// Fills the arrays of `rope`'s work that follow from its layout alone (masses, radii,
    /// filters, rest lengths, its pinned particles); its n, evens and pins are this step's.
    void LayOut(Rope& rope);
    /// The part of that which follows from the rest lengths: all of it, or what the segments the
    /// cursor changed in place since the last step touch.
    void LayOutLengths(Rope& rope, bool all);
    void Substep(Rope& rope, float h, float alpha);
    /// Place of rope element `k` in the working arrays: even elements first, then odd ones.
    static size_t Slot(size_t k, size_t evens) { return (k & 1) ? evens + (k >> 1) : (k >> 1); }
    /// Records `rope`'s length from the working arrays of the step just written back.
    void MeasureLength(Rope& rope);
    void WriteBackBodies();

    std::vector<Vector3> positions;
    // Changes whenever particles may have moved (a step, SetPosition): a rope's length measured
    // at the end of a step holds while it is unchanged.
    std::uint32_t positionsVersion = 1;
    std::vector<Vector3> velocities;
    std::vector<float> invMasses;
    std::vector<float> radii;
    std::vector<Filter> filters;
    struct Range {
        int base;
        int count;
    };
    std::vector<Range> freeRanges;
    int usedParticles = 0;

    std::vector<Rope*> ropes;
    std::vector<BodyState> bodies;
    std::vector<Solid> solids;
    std::vector<ColliderWrapper*> solidScratch;
    std::vector<RigidBodyWrapper*> freeBodyScratch;
    // Physics colliders as solids: shapes reused from step to step (a pool that only grows), the
    // collider of each solid from index firstPhysicsSolid on, and the query buffer.
    std::vector<std::unique_ptr<PhysicsColliderShape>> physicsShapes;
    std::vector<engine::Collider*> physicsSolidColliders;
    std::vector<engine::Collider*> queryScratch;
    size_t firstPhysicsSolid = 0;
    std::vector<std::string> maskLayers;  // the solidLayers and solidLayersOf the mask below was made from
    std::string maskLayersOf;
    std::uint32_t solidMask = 0xFFFFFFFFu;
    engine::Scene* registeredScene = nullptr;
};

}  // namespace lumo
