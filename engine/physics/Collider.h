#pragma once
// Colliders: the 3D shapes (box, sphere, capsule) that give scene objects a physical presence.
//
// The course is flat, so the physics world is 2D in the world x-z plane: each collider becomes
// one or more Box2D fixtures (yaw rotation only) on the nearest active RigidBody up its
// hierarchy, or on a static body of its own when there is none. The collider's layer is its
// scene object's layer; the layer matrix (Layers.h) decides which pairs meet.
//
// Floor colliders (world top at or below the ground plane, see PhysicsSettings) stay out of the
// 2D world: racers walk on them, they never block. They still answer sphere overlaps and give
// their world-space shape to whoever builds geometry from colliders (navigation, ropes).
//
// Triggers (`isTrigger`) do not block; the world reports entered / staying / exited to the
// components of both objects. Overlap is decided in 2D: a trigger reaches from -inf to +inf in
// y as far as trigger contacts are concerned. Sphere overlap queries do check y.
//
// Switching a collider off (disabling the component, deactivating or destroying its object)
// removes its fixtures at once and reports exits for its trigger overlaps; switching it on
// restores them. Moves of the transform and changes of the fields below reach the physics at the
// next physics step.
#include <cstdint>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Math.h"

class b2Body;
class b2Fixture;

namespace engine {

class PhysicsWorld;
class RigidBody;

/// Axis-aligned box in world space.
struct Aabb {
    Vector3 min{0.f};
    Vector3 max{0.f};

    Vector3 Center() const { return (min + max) * 0.5f; }
    Vector3 Size() const { return max - min; }
    Vector3 Extents() const { return (max - min) * 0.5f; }
    bool Contains(const Vector3& p) const {
        return p.x >= min.x && p.x <= max.x && p.y >= min.y && p.y <= max.y && p.z >= min.z && p.z <= max.z;
    }
    bool Intersects(const Aabb& o) const {
        return min.x <= o.max.x && max.x >= o.min.x && min.y <= o.max.y && max.y >= o.min.y &&
               min.z <= o.max.z && max.z >= o.min.z;
    }
};

/// A collider's solid shape in world space (scale applied).
struct ColliderWorldShape {
    enum class Kind { BOX, SPHERE, CAPSULE };
    Kind kind = Kind::BOX;
    Vector3 center{0.f};                          // world
    Quaternion rotation{1.f, 0.f, 0.f, 0.f};      // world; the box's axes
    Vector3 halfExtents{0.f};                     // box: half size along its own axes, >= 0
    float radius = 0.f;                           // sphere, capsule; >= 0
    Vector3 segmentA{0.f}, segmentB{0.f};         // capsule: ends of the inner segment, world

    Aabb Bounds() const;
    /// Squared distance from `p` to the solid shape; 0 when `p` is inside.
    float SqrDistance(const Vector3& p) const;
    /// Appends a closed triangle mesh of the surface: `indices` gets three entries per triangle,
    /// counter-clockwise seen from outside, offset by the vertices already in `vertices`. A box
    /// gives 8 vertices and 12 triangles; spheres and capsules are tessellated with `segments`
    /// around (clamped to [3, 64]).
    void AppendTriangles(std::vector<Vector3>& vertices, std::vector<int>& indices, int segments = 8) const;
};

/// Base of the collider components. `engine::Collider&` is what trigger hooks receive.
class Collider : public Component {
public:
    bool isTrigger = false;
    /// Friction coefficient of its solid fixtures (>= 0; anything else counts as 0). A touching
    /// pair uses the geometric mean of the two, so a 0 on either side lets the other slide: the
    /// default keeps racers sliding along walls.
    float friction = 0.f;

    Collider() = default;
    Collider(const Collider& other);
    ~Collider() override;

    /// World-space shape computed now from the transform and the fields.
    virtual ColliderWorldShape WorldShape() const = 0;
    /// World-space axis-aligned bounds of WorldShape().
    Aabb Bounds() const { return WorldShape().Bounds(); }
    /// The scene object's layer.
    int Layer() const;

    /// The body this collider's fixtures hang on: the nearest active, enabled RigidBody on this
    /// object or above it; null for a static collider.
    RigidBody* AttachedRigidBody() const;
    /// True while the collider is registered with a physics world (active and enabled, and the
    /// scene has a world).
    bool IsInPhysicsWorld() const { return rt.world != nullptr; }
    /// Number of Box2D fixtures that stand for it now (0 for floor, zero-size or switched-off
    /// colliders).
    int FixtureCount() const { return rt.fixtureCount; }
    /// Whether the last sync found it a floor collider (kept out of the 2D world).
    bool IsFloor() const { return rt.floor; }

    template <class V> void Visit(V& v) {
        v("isTrigger", isTrigger);
        v("friction", friction);
    }

    /// Shape parameters as plain numbers; a change of any of them rebuilds the fixtures.
    struct ShapeParams {
        Vector3 center{0.f};
        Vector3 size{0.f};
        float radius = 0.f;
        float height = 0.f;
        int direction = 0;
        bool operator==(const ShapeParams&) const = default;
    };
    virtual ShapeParams Params() const = 0;

    // For the physics world: how the collider stands in the 2D world.
    static constexpr int MAX_FIXTURES = 3;
    // One fixture's shape in the frame of the body it hangs on (Box2D coordinates).
    struct FixtureShape2D {
        bool circle = false;
        float cx = 0.f, cy = 0.f;  // centre
        float angle = 0.f;         // radians, boxes only
        float hx = 0.f, hy = 0.f;  // half extents; a circle's radius is hx
        bool operator==(const FixtureShape2D&) const = default;
    };

protected:
    void OnEnabled() final;
    void OnDisabled() final;

private:
    friend class PhysicsWorld;
    // Live physics state, owned by the world; the copy constructor leaves it out, so a copy
    // (template instance) starts without any.
    struct Runtime {
        PhysicsWorld* world = nullptr;
        RigidBody* host = nullptr;       // body the fixtures hang on; null: ownBody
        b2Body* ownBody = nullptr;       // this collider's static body (static colliders only)
        b2Fixture* fixtures[MAX_FIXTURES] = {};
        int fixtureCount = 0;
        int index = -1;                  // position in the world's collider list
        int queryProxy = -1;             // proxy in the world's query tree
        std::uint64_t version = 0;       // transform change version at the last sync
        ShapeParams params;
        int layer = -1;
        float friction = 0.f;            // as given to the fixtures
        bool trigger = false;
        bool floor = false;
        bool forceRebuild = true;
        ColliderWorldShape shape;        // world shape at the last sync (queries test this)
        Aabb bounds;
        FixtureShape2D local[MAX_FIXTURES];  // fixture shapes in the host's frame, for change tests
        int localCount = 0;
    };
    Runtime rt;
    bool warnedDegenerate = false;  // outlives rt: a collider re-registered does not warn again
};

}  // namespace engine
