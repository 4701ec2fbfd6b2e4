#pragma once
// The physics of one scene: a Box2D world with zero gravity in the world x-z plane (Box2D x =
// world x, Box2D y = world z), the trigger overlaps of its colliders and the sphere-overlap
// query tree.
//
// Each physics step (as a SceneSystem, after every component's OnPhysicsStep):
//   1. colliders and bodies that were switched off without notice (objects being destroyed) are
//      dropped, with trigger exits;
//   2. pending MoveTo / TurnTo are applied;
//   3. transforms that code moved, and fields that code changed, are pushed into the bodies
//      and fixtures (compared through Transform::ChangeVersion and cached field values);
//   4. Box2D steps (fixed step, PhysicsSettings iterations);
//   5. dynamic and kinematic bodies write x, z and yaw back into their transforms (y kept);
//   6. trigger callbacks: every overlapping (trigger, other) pair is reported to the
//      components of both objects (and of the RigidBody's object when the collider sits below
//      it): entered once, then staying every step while it lasts (the entering step included),
//      exited once.
// Pairs are reported in the order in which they began. A pair needs at least one collider on
// a RigidBody and layers that collide (Layers.h).
//
// Lifetime: create the world after its scene (it registers itself with the scene as a system
// and picks up the colliders already there) and destroy it before the scene. One world per
// scene; PhysicsWorld::Find(scene) reaches it, and colliders find it through their scene.
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <vector>

#include "engine/core/Layers.h"
#include "engine/core/Object.h"
#include "engine/core/Scene.h"
#include "engine/physics/Collider.h"
#include "engine/physics/RigidBody.h"

class b2World;
struct b2AABB;

namespace engine {

class Collider;
class RigidBody;

struct PhysicsSettings {
    int velocityIterations = 8;
    int positionIterations = 3;
    float groundHeight = 0.f;     // world y of the ground plane
    float floorTolerance = 0.02f; // a collider whose top is below groundHeight + this is floor
    bool allowSleeping = true;
};

/// What a 2D ray against the colliders hit.
struct RayHit {
    Collider* collider = nullptr;
    Vector3 point{0.f};    // world; y of the ray's origin
    Vector3 normal{0.f};   // horizontal
    float distance = 0.f;  // along the ray, world units
};

class PhysicsWorld final : public SceneSystem {
public:
    explicit PhysicsWorld(Scene& scene, const PhysicsSettings& settings = {});
    ~PhysicsWorld() override;
    PhysicsWorld(const PhysicsWorld&) = delete;
    PhysicsWorld& operator=(const PhysicsWorld&) = delete;

    /// The world of `scene`, or null.
    static PhysicsWorld* Find(const Scene* scene);
    /// The world of Scene::Current(), or null.
    static PhysicsWorld* Current();

    Scene& GetScene() const { return scene; }
    const PhysicsSettings& Settings() const { return settings; }

    void OnPhysicsStep(float dt) override;
    void OnBeforeDestroy() override;

    /// Pushes moved transforms and changed fields into the physics now (the step does it
    /// itself); useful before queries made in the middle of a frame.
    void SyncTransforms();
    /// The same for one body that was moved by hand and the colliders it carries: enough for
    /// queries to see it where it now stands (the step syncs everything before it runs).
    void SyncMovedBody(RigidBody& body);
    /// Re-applies the layer matrix to every pair (after Layers were reloaded).
    void RefilterAll();

    /// Colliders (solid and, when asked, triggers) on the layers of `layerMask` whose solid
    /// shape meets the sphere, in 3D. Writes at most buffer.size() of them; returns how many.
    /// Sees the placement of the last sync. Allocates nothing.
    int QuerySphere(const Vector3& center, float radius, std::span<Collider*> buffer,
                    std::uint32_t layerMask = Layers::ALL, bool includeTriggers = true) const;
    /// Colliders (solid and, when asked, triggers) on the layers of `layerMask` whose bounds
    /// overlap `box` in 3D, floor colliders included. Writes at most buffer.size() of them and
    /// returns how many; a caller that finds the buffer full may grow it and ask again. Sees the
    /// bounds of the last sync. Allocates nothing.
    int QueryBox(const Aabb& box, std::span<Collider*> buffer, std::uint32_t layerMask = Layers::ALL,
                 bool includeTriggers = true) const;
    /// Closest collider hit by a horizontal ray in the 2D world (floor colliders and triggers
    /// are not part of it). `direction`'s y is ignored.
    std::optional<RayHit> Raycast(const Vector3& origin, const Vector3& direction, float maxDistance,
                                  std::uint32_t layerMask = Layers::ALL) const;

    size_t ColliderCount() const { return colliders.size(); }
    size_t BodyCount() const { return bodies.size(); }
    /// Overlapping trigger pairs known now.
    size_t TriggerPairCount() const;
    /// Fixtures in the Box2D world (tests and diagnostics).
    int FixtureCount() const;
    b2World& Box2D();

    // Called by Collider and RigidBody when they are switched on and off.
    void AddCollider(Collider& c);
    void RemoveCollider(Collider& c, bool notify = true);
    void AddBody(RigidBody& b);
    void RemoveBody(RigidBody& b);

private:
    struct Impl;
    enum class TriggerEvent { ENTERED, STAYING, EXITED };
    struct TriggerPair {
        Collider* a = nullptr;
        Collider* b = nullptr;
        int touching = 0;      // Box2D fixture contacts touching now
        bool reported = false; // entered was delivered
        bool dead = false;     // to be dropped at the end of the delivery
    };
    struct PendingExit {
        Ref<Collider> a, b;
        Ref<RigidBody> hostA, hostB;  // the bodies they hung on, whose objects hear it too
    };

    void SweepSwitchedOff();
    void ApplyPendingMoves();
    void SyncBody(RigidBody& b);
    void SyncCollider(Collider& c, bool force);
    void ApplyBodyFields(RigidBody& b);
    void ApplyMass(RigidBody& b);
    void DestroyFixtures(Collider& c);
    void DetachFromHost(Collider& c);
    void UpdateQueryProxy(Collider& c);
    void WriteBack();
    void DeliverTriggers();
    void DrainExits();
    void Notify(Collider& self, RigidBody* host, Collider& other, TriggerEvent e);
    TriggerPair* FindPair(const Collider* a, const Collider* b);
    void OnContactBegin(Collider* a, Collider* b);
    void OnContactEnd(Collider* a, Collider* b);
    bool ShouldCollide(const Collider* a, const Collider* b) const;
    /// The colliders of the query tree whose x-z footprint overlaps `footprint`, on the layers of
    /// `layerMask` (triggers when asked), that `accept` takes (it sees their live state); at most
    /// buffer.size() of them, and how many.
    template <class Accept>
    int QueryTree(const b2AABB& footprint, std::span<Collider*> buffer, std::uint32_t layerMask, bool includeTriggers,
                  const Accept& accept) const;

    Scene& scene;
    PhysicsSettings settings;
    std::unique_ptr<Impl> impl;
    std::vector<Collider*> colliders;
    std::vector<RigidBody*> bodies;
    std::vector<TriggerPair> pairs;
    std::vector<PendingExit> exits;
    bool attachmentsDirty = false;
    bool delivering = false;
    bool draining = false;
    float lastStep = 0.02f;
};

}  // namespace engine
