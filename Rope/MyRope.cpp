/*
 * Moves the rope's nodes by their last displacement plus gravity, then repeatedly corrects the
 * spacing of neighbours and finally lifts nodes out of the ground. Speed is not stored: it is the
 * difference between a node's position and oldPosition.
 */
#include "Rope/MyRope.h"

#include "engine/core/Scene.h"

#include "engine/core/Log.h"
#include "engine/core/Time.h"

namespace Rope {

void MyRope::Init() {
    const engine::Transform* o = origin.Get();
    if (!o) engine::Log::Warning("MyRope {} has no origin; its nodes start at its own position", Name());
    const Vector3 start = o ? o->Position() : GetTransform().Position();
    // A negative node count gives an empty rope. Old and current positions start equal, so the
    // nodes begin at rest.
    nodes.assign(static_cast<size_t>(std::max(0, nbNodes)), VerletNode(start));
}

void MyRope::OnPhysicsStep() {
    // Looks only, like every Verlet rope: not simulated while no picture is drawn.
    if (const engine::Scene* scene = GetScene(); scene && !scene->PicturesDrawn()) return;
    Simulate(engine::Time::PhysicsStepTime());
}

void MyRope::Simulate(float dt) {
    for (VerletNode& n : nodes) {
        const Vector3 before = n.position;
        n.position += (n.position - n.oldPosition) + gravity * dt;
        n.oldPosition = before;
    }
    for (int i = 0; i < CONSTRAINT_PASSES; ++i) ApplyConstraints();
    // Runs after the constraint passes, which could otherwise push nodes below the ground again.
    for (VerletNode& n : nodes)
        if (n.position.y < 0.f) n.position.y = 0.f;
}

void MyRope::ApplyConstraints() {
    const engine::Transform* o = origin.Get();
    const engine::Transform* e = end.Get();
    const size_t count = nodes.size();
    for (size_t i = 0; i + 1 < count; ++i) {
        VerletNode& a = nodes[i];
        VerletNode& b = nodes[i + 1];
        if (i == 0 && o) a.position = o->Position();
        // The pair with i + 2 == count holds the last node. Both ends are put back in every pass,
        // because the correction below moves them too.
        if (i + 2 == count && e) b.position = e->Position();
        const float d = glm::length(a.position - b.position);
        // Nodes at the same point have no direction to be pushed in, so k is 0, which also avoids
        // dividing by zero. This is the state right after Init().
        const float k = d > 0.f ? (nodeDistance - d) / d : 0.f;
        const Vector3 delta = (a.position - b.position) * (k * 0.5f);
        a.position += delta;
        b.position -= delta;
    }
}

}  // namespace Rope
