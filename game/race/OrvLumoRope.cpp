#include "game/race/OrvLumoRope.h"

#include <limits>

#include "engine/core/Log.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Transform.h"

OrvLumoRope::OrvLumoRope(const OrvLumoRope& other)
    : CoreBehaviour(other),
      rope(other.rope),
      cursor(other.cursor),
      blueprintBase(other.blueprintBase),
      meshRenderers(other.meshRenderers),
      colorRopeString(other.colorRopeString),
      color(other.color),
      endRope(other.endRope),
      ropeExtrudedRenderer(other.ropeExtrudedRenderer) {}

// The blueprint copy goes with its cable; the rope only holds a weak reference to it.
OrvLumoRope::~OrvLumoRope() = default;

void OrvLumoRope::SetMat(RopeColors::Type type) { RopeColors::UpdateMeshes(GetCoreDef(), &meshRenderers, color, type); }

void OrvLumoRope::Init(std::span<const engine::Vector3> path, const std::string& colorName) {
    lumo::Rope* simulated = rope.Get();
    const lumo::RopeBlueprint* base = blueprintBase.Get();
    if (!simulated || !base || path.empty()) {
        engine::Log::Error("Cable {} cannot be laid: {}", Name(),
                           !simulated ? "it has no rope" : !base ? "it has no blueprint" : "the path is empty");
        return;
    }
    // 1. The plug stays out of the solver while the rope is rebuilt under it.
    EndRope* plug = endRope.Get();
    if (plug) plug->GetSceneObject().SetActive(false);

    // 2. Colour.
    color = colorName;
    RopeColors::UpdateMeshes(GetCoreDef(), &meshRenderers, color, RopeColors::Type::Rope);
    if (ColorRopeString* piece = colorRopeString.Get()) {
        piece->color = color;
        piece->UpdateMeshes();
    }

    // 3. A blueprint of its own, since its path is rewritten below and the base asset is shared by
    // every cable; a cursor to change its length; no pins of an earlier lay.
    blueprint = std::make_unique<lumo::RopeBlueprint>(*base);
    lumo::PinConstraints& pins = simulated->GetPinConstraints();
    engine::SceneObject& ropeObject = simulated->GetSceneObject();
    if (!cursor) cursor = ropeObject.AddComponent<lumo::RopeCursor>();
    pins.RemoveAllBatches();

    // 4. Every control point at the first point of the path: a cable of zero rest length that
    // the racer then grows from its end.
    const lumo::Filter filter = blueprint->ParticleFilter(0);
    const engine::Vector3 forward = GetTransform().Forward();
    lumo::RopePath& controlPoints = blueprint->path;
    controlPoints.Clear();
    for (size_t i = 0; i < path.size(); ++i)
        controlPoints.AddControlPoint(path[0], -forward, forward, engine::Vector3(0.f, 1.f, 0.f), 0.1f, 0.1f, 1.f, filter,
                                      engine::Color(1.f, 1.f, 1.f, 1.f), std::to_string(i));
    controlPoints.FlushEvents();
    blueprint->GenerateImmediate();

    // 5. The plug comes back and the rope takes the new blueprint; the solver re-reads its pins
    // before the next step.
    if (plug) plug->GetSceneObject().SetActive(true);
    simulated->SetBlueprint(blueprint.get());
    simulated->SetConstraintsDirty();
}

void OrvLumoRope::AddRigidPin(lumo::PinBatch& batch, int solverIndex, lumo::ColliderWrapper* to, const engine::Vector3& offset) {
    batch.AddPin(solverIndex, to, offset, engine::Quaternion(1.f, 0.f, 0.f, 0.f), 0.f, 0.f,
                 std::numeric_limits<float>::infinity());
}

void OrvLumoRope::Pin(lumo::ColliderWrapper* firstAnchor, const engine::Vector3& firstAnchorOffset,
                      lumo::ColliderWrapper* attachTo, const engine::Vector3& anchorOffset) {
    lumo::Rope* simulated = rope.Get();
    const lumo::RopeBlueprint* laid = simulated ? simulated->Blueprint() : nullptr;
    if (!simulated || !simulated->IsLoaded() || !laid) {
        engine::Log::Error("Cable {} cannot be pinned before it is laid", Name());
        return;
    }
    lumo::PinConstraints& pins = simulated->GetPinConstraints();
    pins.RemoveAllBatches();
    lumo::PinBatch batch;
    const std::vector<int>& indices = simulated->SolverIndices();
    const int first = indices.front();
    AddRigidPin(batch, first, firstAnchor, firstAnchorOffset);
    AddRigidPin(batch, indices[static_cast<size_t>(laid->ActiveParticleCount() - 1)], attachTo, anchorOffset);
    if (EndRope* plug = endRope.Get()) {
        if (firstAnchor) plug->GetTransform().SetPosition(firstAnchor->GetTransform().Position());
        AddRigidPin(batch, first, plug->lumoCollider.Get(), firstAnchorOffset);
    }
    batch.SetActiveCount(batch.Count());
    pins.AddBatch(std::move(batch));
    simulated->SetConstraintsDirty();
}

void OrvLumoRope::LoseFirstConstraint() {
    lumo::Rope* simulated = rope.Get();
    if (!simulated) return;
    lumo::PinConstraints& pins = simulated->GetPinConstraints();
    if (pins.BatchCount() < 1) return;
    pins.GetBatch(0).DeactivateConstraint(0);
    simulated->SetConstraintsDirty();
}

void OrvLumoRope::RemoveFirstConstraintAndAddConstraint(lumo::ColliderWrapper* firstAnchor,
                                                        const engine::Vector3& firstAnchorOffset) {
    lumo::Rope* simulated = rope.Get();
    if (!simulated || !simulated->IsLoaded() || simulated->GetPinConstraints().BatchCount() < 1) {
        engine::Log::Warning("Cable {} has no pins to re-anchor", Name());
        return;
    }
    lumo::PinBatch& batch = simulated->GetPinConstraints().GetBatch(0);
    const int active = batch.ActiveCount();
    AddRigidPin(batch, simulated->SolverIndices().front(), firstAnchor, firstAnchorOffset);
    batch.SetActiveCount(active);
    simulated->SetConstraintsDirty();
}

void OrvLumoRope::ChangeLength(float length) {
    lumo::RopeCursor* c = cursor.Get();
    if (!c || !rope || !rope->IsLoaded()) {
        engine::Log::Warning("Cable {} cannot change length before it is laid", Name());
        return;
    }
    c->ChangeLength(length);
}

float OrvLumoRope::RestLength() const {
    const lumo::Rope* simulated = rope.Get();
    return simulated ? simulated->RestLength() : 0.f;
}
