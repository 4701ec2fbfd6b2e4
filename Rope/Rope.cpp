/*
 * Simulates the rope in three engine callbacks that share the node array. A physics step merely
 * requests a collision snapshot; the next frame takes it, then runs as many fixed sub-steps as the
 * accumulated time allows; after the frame the positions go to the renderer. Each sub-step
 * integrates once, then alternates distance and collision passes. The collision passes work from
 * the snapshot, so they test boxes where they stood when it was taken.
 */
#include "Rope/Rope.h"

#include "engine/core/Log.h"
#include "engine/core/Time.h"

namespace Rope {

namespace {
SphereQuery& DefaultQuery() {
    // A function-local static is built on first use, so the default query can be set or read
    // whatever the order of static initialisation.
    static SphereQuery query;
    return query;
}
}  // namespace

void Rope::SetDefaultOverlapQuery(SphereQuery query) { DefaultQuery() = std::move(query); }

// Copies the settings and the rope's own query only. Nodes, collision records, accumulated time
// and the renderer are left out, because OnCreate() builds or finds them for the copy.
Rope::Rope(const Rope& other)
    : engine::Component(other), totalNodes(other.totalNodes), iterations(other.iterations),
      nodeDistance(other.nodeDistance), stepTime(other.stepTime), maxStep(other.maxStep), drawWidth(other.drawWidth),
      gravity(other.gravity), collisionRadius(other.collisionRadius), origin(other.origin), end(other.end),
      overlapQuery(other.overlapQuery) {}

void Rope::OnCreate() {
    if (totalNodes > MAX_RENDER_POINTS)
        engine::Log::Error("Total nodes is more than MAX_RENDER_POINTS, so won't be able to render the entire rope.");
    const int count = std::max(0, totalNodes);
    const size_t n = static_cast<size_t>(count);

    nodes.clear();
    nodes.reserve(n);
    // Gives each record one slot per node up front, so that filling it during a snapshot allocates
    // nothing.
    collisionInfos.assign(MAX_ROPE_COLLISIONS, CollisionInfo(count));
    numCollisions = 0;
    renderPositions.assign(n, Vector4(0.f));

    // A straight line hanging down from the component's position.
    const Vector3 top = GetTransform().Position();
    for (int i = 0; i < count; ++i) {
        // Node i hangs i * nodeDistance below the top: with 0.1, node 3 starts 0.3 lower.
        const Vector3 p = top - Vector3(0.f, static_cast<float>(i) * nodeDistance, 0.f);
        nodes.emplace_back(p);
        renderPositions[static_cast<size_t>(i)] = Vector4(p, 1.f);
    }

    // The renderer's mesh is sized by the first hand-over of the points and never changes after.
    renderer = GetSceneObject().Find<engine::VerletRopeRenderer>();
    if (engine::VerletRopeRenderer* r = renderer.Get()) {
        r->SetWidth(drawWidth);
        r->SetPoints(renderPositions);
    } else {
        engine::Log::Warning("Rope {} has no VerletRopeRenderer on its object: it is simulated but not drawn", Name());
    }
}

void Rope::SnapshotCollisions() {
    numCollisions = 0;
    // The rope's own query wins over the shared default; when neither is set, the snapshot ends
    // with no collisions.
    const SphereQuery& query = overlapQuery ? overlapQuery : DefaultQuery();
    if (query) {
        for (size_t i = 0; i < nodes.size(); ++i) {
            // The count comes from an injected function, so it is clamped before it is used to
            // index the buffer.
            const int found = std::clamp(query(nodes[i].position, collisionRadius, colliderBuffer.data(),
                                               COLLIDER_BUFFER_SIZE),
                                         0, COLLIDER_BUFFER_SIZE);
            for (int c = 0; c < found; ++c) {
                const OverlapHit& hit = colliderBuffer[static_cast<size_t>(c)];
                if (!hit.isBox) continue;
                CollisionInfo* record = nullptr;
                // Looks for a record of the same box, so that a box touched by many nodes takes up
                // one of the limited records.
                for (int r = 0; r < numCollisions; ++r)
                    if (collisionInfos[static_cast<size_t>(r)].id == hit.instanceId) record = &collisionInfos[static_cast<size_t>(r)];
                if (record) {
                    if (record->numCollisions < totalNodes)
                        record->collidingNodes[static_cast<size_t>(record->numCollisions++)] = static_cast<int>(i);
                    continue;
                }
                CollisionInfo& fresh = collisionInfos[static_cast<size_t>(numCollisions)];
                fresh.id = hit.instanceId;
                fresh.collider = hit;
                fresh.numCollisions = 1;
                fresh.collidingNodes[0] = static_cast<int>(i);
                // Full: keep what we have and try again next frame.
                if (++numCollisions == MAX_ROPE_COLLISIONS) return;
            }
        }
    }
    shouldSnapshotCollision = false;
}

void Rope::Integrate(float dt) {
    // Position changes by acceleration times time squared: with -20 and a step of 0.01, each
    // sub-step adds -0.002 in height.
    const Vector3 g = gravity * (dt * dt);
    for (VerletNode& n : nodes) {
        const Vector3 before = n.position;
        n.position += (n.position - n.oldPosition) + g;
        n.oldPosition = before;
    }
}

void Rope::ApplyDistanceConstraints() {
    const engine::Transform* pin = origin.Get();
    for (size_t i = 0; i + 1 < nodes.size(); ++i) {
        VerletNode& a = nodes[i];
        VerletNode& b = nodes[i + 1];
        // Repeated in every pass, because the correction below moves node 0 by half of the error.
        if (i == 0 && pin) a.position = pin->Position();
        const float d = glm::length(a.position - b.position);
        const float k = d > 0.f ? (nodeDistance - d) / d : 0.f;
        // Each node takes half of the error. Two nodes 0.2 apart with nodeDistance 0.1 give k =
        // -0.5, so each moves 0.05 towards the other. Correcting the next pair disturbs this one
        // again, hence the repeated passes.
        const Vector3 delta = (a.position - b.position) * (k * 0.5f);
        a.position += delta;
        b.position -= delta;
    }
}

void Rope::AdjustCollisions() {
    for (int r = 0; r < numCollisions; ++r) {
        const CollisionInfo& info = collisionInfos[static_cast<size_t>(r)];
        // The absolute value keeps the half extents usable when a size component is negative.
        const Vector3 half = glm::abs(info.collider.size) * 0.5f;
        for (int c = 0; c < info.numCollisions; ++c) {
            VerletNode& node = nodes[static_cast<size_t>(info.collidingNodes[static_cast<size_t>(c)])];
            // Tests in the box's local space, where its sides line up with the axes, so a rotated
            // box needs no special handling.
            const Vector3 local = Vector3(info.collider.worldToLocal * Vector4(node.position, 1.f)) - info.collider.center;
            if (std::fabs(local.x) <= half.x && std::fabs(local.y) <= half.y && std::fabs(local.z) <= half.z)
                node.position.y = 0.f;
        }
    }
}

void Rope::OnFrame() {
    lastSubSteps = 0;
    if (shouldSnapshotCollision) SnapshotCollisions();
    // Written as a negation so that not-a-number is refused too. A step of 0 would never reduce
    // the accumulator, and the loop below would not end.
    if (!(stepTime > 0.f)) {
        if (!warnedStep) engine::Log::Error("Rope {}: stepTime must be above 0; not simulated", Name());
        warnedStep = true;
        return;
    }
    // Time left over carries into the next frame: 0.025 s with a 0.01 s step runs two sub-steps
    // and keeps 0.005 s. The cap stops a long frame from demanding ever more sub-steps.
    timeAccum = std::min(timeAccum + engine::Time::FrameTime(), maxStep);
    while (timeAccum >= stepTime) {
        Integrate(stepTime);
        for (int i = 0; i < iterations; ++i) {
            ApplyDistanceConstraints();
            // Follows the distance pass inside the loop, so the next pass can spread a pushed
            // node's move along the rope.
            AdjustCollisions();
        }
        timeAccum -= stepTime;
        ++lastSubSteps;
    }
}

void Rope::OnAfterFrame() {
    // Bounded by both sizes, because Nodes() lets callers resize the nodes while the render array
    // keeps its length from creation.
    for (size_t i = 0; i < nodes.size() && i < renderPositions.size(); ++i)
        renderPositions[i] = Vector4(nodes[i].position, 1.f);
    if (engine::VerletRopeRenderer* r = renderer.Get()) r->SetPoints(renderPositions);
}

}  // namespace Rope
