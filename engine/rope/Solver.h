#pragma once
// The particle solver that moves every rope below it. It owns the particle arrays (a fixed
// capacity, allocated once) and, each physics step, advances its ropes with XPBD in substeps:
//
//   per substep: integrate (gravity, damping) -> rigid pins to fixed targets -> distance
//   constraints -> pins to bodies and compliant pins -> tethers (no particle farther from a
//   fixed end than the rope's rest length up to it, plus the allowed stretch; the same bound
//   holds a pinned body) -> ground and collider contacts. A particle's velocity is its last
//   substep's displacement over the substep time (Verlet form), written back once per step.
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
// physics adapter are moved by the solver of their scene every step (one solver per scene for
// those). Bodies backed by a physics adapter must already have been moved through the step, so
// the solver's system order puts it after the physics world; after writing moved physics bodies
// back it syncs the scene's physics world, so the bodies stand where the rope left them.
//
// The solver is a component (ropes find it above them in the hierarchy) and registers itself as
// a system of its scene while enabled. After warm-up a step allocates nothing.
#include <cstddef>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Scene.h"
#include "engine/rope/ColliderShape.h"

namespace lumo {

class Rope;
class RigidBodyWrapper;
class ColliderWrapper;

class Solver : public engine::Component, public engine::SceneSystem {
public:
    Vector3 gravity{0.f, -9.81f, 0.f};  // world units per second squared
    int substeps = 8;                   // per physics step
    int iterations = 1;                 // distance-constraint passes per substep
    float damping = 0.5f;               // particle velocity damping, per second
    int maxParticles = 4096;            // capacity of the particle arrays
    bool groundContact = true;          // particles stay above the plane y = groundHeight
    float groundHeight = 0.f;

    Solver() = default;
    /// Copies the settings only; the copy holds no particles and no ropes.
    Solver(const Solver& other);
    ~Solver() override;

    /// Advances every active rope by `dt` seconds (what the scene's physics step calls).
    void Step(float dt);
    void OnPhysicsStep(float dt) override { Step(dt); }
    /// After the physics world (order 0), which moves the bodies the ropes hold.
    static constexpr int SYSTEM_ORDER = 100;
    /// Most solids one rope is tested against in a step: the first this many (in the order
    /// their wrappers were enabled) whose bounds reach the rope's. Past it the others are passed
    /// through, and the solver logs one warning the first time any of its ropes has more.
    static constexpr size_t MAX_COLLIDER_CANDIDATES = 32;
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
    void SetPosition(int i, const Vector3& p) { positions[static_cast<size_t>(i)] = p; }
    void SetVelocity(int i, const Vector3& v) { velocities[static_cast<size_t>(i)] = v; }

    size_t RopeCount() const { return ropes.size(); }

    template <class V> void Visit(V& v) {
        v("gravity", gravity);
        v("substeps", substeps);
        v("iterations", iterations);
        v("damping", damping);
        v("maxParticles", maxParticles);
        v("groundContact", groundContact);
        v("groundHeight", groundHeight);
    }

protected:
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
        ColliderWrapper* wrapper = nullptr;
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
    void CollectSolids();
    void Substep(Rope& rope, float h, float alpha);
    /// Place of rope element `k` in the working arrays: even elements first, then odd ones.
    static size_t Slot(size_t k, size_t evens) { return (k & 1) ? evens + (k >> 1) : (k >> 1); }
    void WriteBackBodies();

    std::vector<Vector3> positions;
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
    engine::Scene* registeredScene = nullptr;
    bool warnedCandidateOverflow = false;  // once per solver: the first crowded rope is the clue
};

}  // namespace lumo
