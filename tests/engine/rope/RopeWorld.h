/*
 * Builds a scene around one solver, fills it with ropes, anchors and driven bodies, and steps it
 * in fixed frames. A rope starts as two points that become a generated blueprint, which the world
 * owns and the rope is given by pointer. Pins then tie its ends to collider wrappers, and marking
 * the constraints dirty passes them on to the solver. Anchors and bodies have to exist before a
 * rope can be pinned to them, and nothing moves until frames are run.
 */
#pragma once
// Small scene for rope tests: a solver object, ropes laid as straight lines under it, fixed
// anchors and point bodies. Frames are 0.02 s, one physics step each.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "engine/core/Scene.h"
#include "engine/core/Transform.h"
#include "engine/rope/ColliderWrapper.h"
#include "engine/rope/LumoTypes.h"
#include "engine/rope/RigidBodyWrapper.h"
#include "engine/rope/Rope.h"
#include "engine/rope/RopeBlueprint.h"
#include "engine/rope/RopeCursor.h"
#include "engine/rope/Solver.h"

namespace ropetest {

using engine::Vector3;

/// Sets a body's velocity each physics step the way the racers' walker does.
class Driver : public engine::Component {
public:
    Vector3 target{0.f};
    // Null leaves the body unsteered, so that only the rope can move it.
    lumo::RigidBodyWrapper* body = nullptr;

protected:
    void OnPhysicsStep() override {
        // Adding the difference brings the velocity to the target whatever the rope did to it
        // before: at 4 with a target of 10, 6 is added.
        if (body) body->AddVelocityChange(target - body->Velocity(), Vector3(0.f));
    }
};

struct RopeWorld {
    engine::Scene scene;
    lumo::Solver* solver = nullptr;
    // Ropes get raw pointers to these; holding each blueprint by unique_ptr keeps its address
    // fixed when the vector grows.
    std::vector<std::unique_ptr<lumo::RopeBlueprint>> blueprints;

    RopeWorld() {
        // Runs for every world a test creates, so registering the same types repeatedly in one
        // process has to work.
        lumo::RegisterLumoTypes();
        solver = scene.CreateObject("Solver")->AddComponent<lumo::Solver>();
    }

    static constexpr float DT = 0.02f;

    lumo::RopeBlueprint* Blueprint(const std::vector<Vector3>& points, float thickness = 0.05f,
                                   float resolution = 0.5f, int spares = 100) {
        auto bp = std::make_unique<lumo::RopeBlueprint>();
        bp->thickness = thickness;
        bp->resolution = resolution;
        bp->pooledParticles = spares;
        for (size_t i = 0; i < points.size(); ++i) {
            // Each point heads for the next one, the last keeps the direction it was reached from,
            // and a lone point falls back to +z. For (0,0,0) and (2,0,0) both get (2,0,0), so the
            // tangents lie along the line and the path stays straight.
            Vector3 dir = i + 1 < points.size() ? points[i + 1] - points[i]
                          : i > 0                ? points[i] - points[i - 1]
                                                 : Vector3(0, 0, 1);
            bp->path.AddControlPoint(points[i], -dir, dir, Vector3(0, 1, 0), 0.1f, 0.1f, 1.f, lumo::DEFAULT_FILTER,
                                     engine::Color(), std::to_string(i));
        }
        bp->path.FlushEvents();
        bp->GenerateImmediate();
        blueprints.push_back(std::move(bp));
        return blueprints.back().get();
    }

    /// A rope at the origin under the solver, laid from `from` (particle 0) to `to`.
    lumo::Rope* Line(const Vector3& from, const Vector3& to, float thickness = 0.05f, int spares = 100) {
        // The points enter the blueprint unconverted, so they are world positions only while the
        // solver's object stays where the constructor left it.
        auto* obj = scene.CreateObject("Rope", &solver->GetTransform());
        auto* rope = obj->AddComponent<lumo::Rope>();
        obj->AddComponent<lumo::RopeCursor>();
        rope->SetBlueprint(Blueprint({from, to}, thickness, 0.5f, spares));
        return rope;
    }

    lumo::ColliderWrapper* Anchor(const Vector3& at) {
        auto* obj = scene.CreateObject("Anchor");
        obj->GetTransform().SetPosition(at);
        return obj->AddComponent<lumo::ColliderWrapper>();
    }

    struct Body {
        lumo::RigidBodyWrapper* body;
        lumo::ColliderWrapper* collider;
        Driver* driver;
    };
    Body MakeBody(const Vector3& at, float mass = 1.f) {
        auto* obj = scene.CreateObject("Body");
        obj->GetTransform().SetPosition(at);
        auto* b = obj->AddComponent<lumo::RigidBodyWrapper>();
        b->mass = mass;
        auto* c = obj->AddComponent<lumo::ColliderWrapper>();
        // The target starts at zero, so a new body is braked to a standstill at each step until a
        // test sets a target or clears the driver's body.
        auto* d = obj->AddComponent<Driver>();
        d->body = b;
        return {b, c, d};
    }

    /// Pins particle 0 to `first` and the last active particle to `last` (rigid, unbreakable).
    static void PinEnds(lumo::Rope& rope, lumo::ColliderWrapper* first, lumo::ColliderWrapper* last) {
        lumo::PinConstraints& pc = rope.GetPinConstraints();
        // Earlier pins go first, so a second call replaces them instead of adding to them, and the
        // new batch is the only one.
        pc.RemoveAllBatches();
        lumo::PinBatch batch;
        const auto& idx = rope.SolverIndices();
        const engine::Quaternion id(1, 0, 0, 0);
        batch.AddPin(idx[0], first, Vector3(0.f), id, 0.f, 0.f, INFINITY);
        // The blueprint also brings spare particles, so the last active one is found through the
        // count and not taken from the end of the index list.
        batch.AddPin(idx[static_cast<size_t>(rope.ParticleCount() - 1)], last, Vector3(0.f), id, 0.f, 0.f, INFINITY);
        // Added pins stay inactive until the count covers them; without this line neither end
        // would be held.
        batch.SetActiveCount(2);
        pc.AddBatch(std::move(batch));
        rope.SetConstraintsDirty();
    }

    /// A rope laid from `first`'s position to `last`'s, its ends pinned to them.
    lumo::Rope* Tether(lumo::ColliderWrapper* first, lumo::ColliderWrapper* last) {
        // The rest length comes from the distance between the two, so the rope starts without
        // slack; a test that wants another length changes it through the cursor.
        lumo::Rope* rope = Line(first->GetTransform().Position(), last->GetTransform().Position());
        PinEnds(*rope, first, last);
        return rope;
    }

    void Run(float seconds) {
        // Adding a half rounds to the nearest frame; plain truncation could lose one when the
        // division lands just under a whole number. One second gives 50 frames, and anything under
        // half a frame gives none.
        const int frames = static_cast<int>(seconds / DT + 0.5f);
        for (int i = 0; i < frames; ++i) scene.Frame(DT);
    }

    static bool AllFinite(const lumo::Rope& rope) {
        // Looks at the particles in the rope's elements only, so a rope without elements counts as
        // finite.
        for (int i : rope.Elements()) {
            Vector3 p = rope.ParticleWorldPosition(i);
            if (!std::isfinite(p.x) || !std::isfinite(p.y) || !std::isfinite(p.z)) return false;
        }
        return true;
    }
};

}  // namespace ropetest
