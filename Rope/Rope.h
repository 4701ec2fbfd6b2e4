#pragma once
// A hanging rope by Verlet integration, independent of the cable solver: up to 256 drawn nodes,
// fixed sub-steps from a time accumulator, distance constraints, node 0 held at `origin`, and a
// crude collision with box colliders found around the nodes (a node inside a box is put at
// world height 0).
//
// Drawing goes through the VerletRopeRenderer on the rope's object: at creation the rope gives
// it the node count (its fixed mesh, 8 vertices and 4 triangles per node, all at the origin) and
// the width "_Width"; after each frame it hands the node positions (world space, w = 1) to the
// renderer's own material as the vector array "_Points", and the rope shader places the
// vertices from them. A rope without that renderer simulates but is not drawn (a warning at
// creation).
//
// Box colliders come from an injectable sphere-overlap query (the physics layer plugs its own in
// with SetDefaultOverlapQuery). Nothing allocates per frame: the collider buffer, the collision
// records and the render array are made once at creation.
#include <array>
#include <functional>
#include <span>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/core/Object.h"
#include "engine/core/Transform.h"
#include "engine/render/MeshRenderer.h"

namespace Rope {

using engine::Matrix4;
using engine::Vector3;
using engine::Vector4;

class VerletNode {
public:
    Vector3 position{0.f};
    Vector3 oldPosition{0.f};

    VerletNode() = default;
    explicit VerletNode(const Vector3& p) : position(p), oldPosition(p) {}
};

/// Kinds of collision shape; only boxes are handled.
enum class ColliderType { Circle = 0, Box = 1, None = 2 };

/// One collider found by the overlap query. Box data is a snapshot taken by the query.
struct OverlapHit {
    int instanceId = -1;       // the collider's engine instance id
    bool isBox = false;        // the collider has a box collider component
    Vector3 center{0.f};       // box centre, collider-local
    Vector3 size{0.f};         // box size, collider-local
    Matrix4 worldToLocal{1.f};
};

/// Gathers up to `capacity` colliders overlapping the sphere into `out`; returns how many.
using SphereQuery = std::function<int(const Vector3& center, float radius, OverlapHit* out, int capacity)>;

/// One record per box collider touched in a snapshot.
class CollisionInfo {
public:
    int id = -1;
    OverlapHit collider;             // empty (id -1) until filled
    int numCollisions = 0;           // used entries of collidingNodes
    std::vector<int> collidingNodes;

    CollisionInfo() = default;
    explicit CollisionInfo(int maxCollisions) : collidingNodes(static_cast<size_t>(std::max(0, maxCollisions)), 0) {}
};

class Rope : public engine::Component {
public:
    static constexpr int MAX_ROPE_COLLISIONS = 32;
    static constexpr int COLLIDER_BUFFER_SIZE = 8;
    static constexpr int MAX_RENDER_POINTS = 256;
    static constexpr int TRIANGLES_PER_NODE = 4;
    static constexpr int VERTICES_PER_NODE = 8;
    static constexpr const char* POINTS_PROPERTY = "_Points";
    static constexpr const char* WIDTH_PROPERTY = "_Width";

    int totalNodes = 200;
    int iterations = 80;          // constraint and collision passes per sub-step
    float nodeDistance = 0.1f;
    float stepTime = 0.01f;       // seconds per sub-step
    float maxStep = 0.1f;         // seconds: cap on accumulated time
    float drawWidth = 0.025f;
    Vector3 gravity{0.f, -20.f, 0.f};
    float collisionRadius = 0.5f;
    engine::Ref<engine::Transform> origin;  // node 0 is held here
    engine::Ref<engine::Transform> end;     // not consulted by the simulation

    Rope() = default;
    Rope(const Rope& other);

    /// The query every rope uses unless it was given its own.
    static void SetDefaultOverlapQuery(SphereQuery query);
    void SetOverlapQuery(SphereQuery query) { overlapQuery = std::move(query); }

    const std::vector<VerletNode>& Nodes() const { return nodes; }
    std::vector<VerletNode>& Nodes() { return nodes; }
    /// The node positions as last handed to the material (w = 1), one per node.
    std::span<const Vector4> RenderPositions() const { return renderPositions; }
    /// The renderer found on the rope's object at creation; null when there is none.
    engine::VerletRopeRenderer* Renderer() const { return renderer.Get(); }
    int CollisionCount() const { return numCollisions; }
    const CollisionInfo& Collision(int i) const { return collisionInfos[static_cast<size_t>(i)]; }
    bool SnapshotPending() const { return shouldSnapshotCollision; }
    /// Sub-steps run by the last frame.
    int LastFrameSubSteps() const { return lastSubSteps; }

    /// One sub-step's pieces (public so they can be driven one at a time).
    void Integrate(float dt);
    void ApplyDistanceConstraints();
    void AdjustCollisions();
    void SnapshotCollisions();

    template <class V> void Visit(V& v) {
        v("totalNodes", totalNodes);
        v("iterations", iterations);
        v("nodeDistance", nodeDistance);
        v("stepTime", stepTime);
        v("maxStep", maxStep);
        v("drawWidth", drawWidth);
        v("gravity", gravity);
        v("collisionRadius", collisionRadius);
        v("origin", origin);
        v("end", end);
    }

protected:
    void OnCreate() override;
    void OnPhysicsStep() override { shouldSnapshotCollision = true; }
    void OnFrame() override;
    void OnAfterFrame() override;

private:
    std::vector<VerletNode> nodes;
    float timeAccum = 0.f;
    std::vector<CollisionInfo> collisionInfos;
    int numCollisions = 0;
    bool shouldSnapshotCollision = false;
    std::array<OverlapHit, COLLIDER_BUFFER_SIZE> colliderBuffer{};
    std::vector<Vector4> renderPositions;            // "_Points"
    engine::Ref<engine::VerletRopeRenderer> renderer;  // draws with its own material instance
    SphereQuery overlapQuery;
    int lastSubSteps = 0;
    bool warnedStep = false;
};

}  // namespace Rope
