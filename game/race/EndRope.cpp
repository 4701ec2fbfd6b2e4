#include "game/race/EndRope.h"

#include "engine/core/Transform.h"
#include "engine/rope/Rope.h"
#include "game/race/OrvLumoRope.h"

void EndRope::UpdateOrientation() {
    const OrvLumoRope* cable = rope.Get();
    const lumo::Rope* simulated = cable ? cable->rope.Get() : nullptr;
    if (!simulated || simulated->ParticleCount() < 2) return;
    if (forceRotation) {
        GetTransform().SetRotation(forcedRotation);
        return;
    }
    // Elements() is the rope order: the cursor inserts particles right behind particle 0, so
    // the first two elements are the first segment, whatever blueprint slots they came from.
    const std::vector<int>& order = simulated->Elements();
    const engine::Vector3 outward =
        simulated->ParticleWorldPosition(order[0]) - simulated->ParticleWorldPosition(order[1]);
    if (engine::math::SqrMagnitude(outward) < 1e-12f) return;
    GetTransform().SetRotation(engine::math::LookRotation(outward, engine::Vector3(0.f, 1.f, 0.f)));
}
