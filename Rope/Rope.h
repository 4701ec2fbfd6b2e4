#pragma once
// A hanging rope by Verlet integration, independent of the cable solver: up to 256 drawn nodes,
// fixed sub-steps from a time accumulator, distance constraints, node 0 held at `origin`, and a
// crude collision with box colliders found around the nodes (a node inside a box is put at
// world height 0).
//
// Drawing: the render mesh (8 vertices and 4 triangles per node, all vertices at the origin)
// never changes; the shader places the vertices from the node positions handed over after each
// frame as the vector array "_Points", with the rope width as the float "_Width". The mesh and
// those two inputs are plain data here, read by the renderer.
//
// Box colliders come from an injectable sphere-overlap query (the physics layer plugs its own in
// with SetDefaultOverlapQuery). Nothing allocates per frame: the collider buffer, the collision
// records and the render array are made once at creation.
#include <array>
#include <cstdint>
#include <functional>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/core/Object.h"
#include "engine/core/Transform.h"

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

/// What the renderer needs: a fixed mesh and the shader's two inputs.
struct RopeRenderData {
    std::vector<Vector3> vertices;        // all at the origin: the shader places them
    std::vector<std::uint32_t> indices;   // 12 per node
    Vector3 boundsCenter{0.f};
    Vector3 boundsSize{0.f};
    float width = 0.f;                    // "_Width"
    std::vector<Vector4> points;          // "_Points": node positions, w = 1
    std::uint64_t pointsVersion = 0;      // grows each time "_Points" is handed over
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
    const RopeRenderData& RenderData() const { return render; }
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
    RopeRenderData render;
    SphereQuery overlapQuery;
    int lastSubSteps = 0;
    bool warnedStep = false;
};

}  // namespace Rope
