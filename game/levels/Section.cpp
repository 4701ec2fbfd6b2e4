#include "game/levels/Section.h"

#include "engine/core/Layers.h"
#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "game/levels/SpawnAtPosition.h"
#include "game/race/PickupsUpdater.h"
#include "game/race/WinMarker.h"

using ORV::UvelToolkit::RandomGenerator;

bool Section::Setup(const CoreDef* /*def*/, RandomGenerator& random) {
    // 1. Parts first: the builder's draws are the section's first ones.
    SectionBuilder* b = builder.Get();
    if (!b) {
        engine::Log::Error("Section {} has no SectionBuilder and cannot be set up", Name());
        return false;
    }
    if (!b->Build(random)) {
        engine::Log::Error("Section {} cannot be set up: its parts could not be built", Name());
        return false;
    }

    // 2. Elimination steps, in course order.
    eliminationSteps.clear();
    for (Transition* t : {b->transition_to_3.Get(), b->transition_to_2.Get()})
        if (t) eliminationSteps.push_back({t->anchors});

    // 3. End position.
    WinMarker* win = FindInDescendants<WinMarker>();
    if (!win) {
        endPosition = nullptr;
        engine::Log::Error("Section {} has no active WinMarker below it: without an end position it cannot be set up",
                           Name());
        return false;
    }
    endPosition = &win->GetTransform();

    // 4. The pickups the parts brought; those the scatter spawners add join at the first refresh
    // of a frame.
    RefreshPickups();

    // 5. Scatter spawners; their draws follow the builder's.
    std::vector<SpawnAtPosition*> spawners;
    FindAllInDescendants(spawners);
    for (SpawnAtPosition* s : spawners) s->Spawn(random);

    // 6. Each pickup group serves the racers that can still be in the race at its depth.
    std::vector<PickupsUpdater*> groups;
    FindAllInDescendants(groups);
    for (PickupsUpdater* g : groups) g->Init(b->GetNbParticipantsAtZ(g->GetTransform().Position().z));

    // 7. Navigation mesh from the colliders of the section's children on the walkable layers.
    engine::NavMeshSurface* surface = navMesh.Get();
    if (!surface) {
        surface = GetSceneObject().AddComponent<engine::NavMeshSurface>();
        navMesh = surface;
    }
    surface->collect = engine::NavCollect::CHILDREN;
    surface->agentTypeIndex = 0;
    surface->layerMask = engine::Layers::GetMask(NAV_LAYERS[0], NAV_LAYERS[1]);
    surface->Build();
    return true;
}

std::vector<StartMarker*> Section::GetStartPositions() const {
    std::vector<StartMarker*> markers;
    if (const engine::Transform* start = startPosition.Get())
        start->GetSceneObject().FindAllInDescendants(markers);
    else
        engine::Log::Error("Section {} has no startPosition: there is no start marker to place racers on", Name());
    return markers;
}

Transition* Section::GetFirstTransitionOrNull() const {
    const SectionBuilder* b = builder.Get();
    if (!b) return nullptr;
    if (Transition* t = b->transition_to_3.Get()) return t;
    return b->transition_to_2.Get();
}

Transition* Section::GetNextTransition(const Transition* transition) const {
    const SectionBuilder* b = builder.Get();
    if (!b) return nullptr;
    Transition* candidate = b->transition_to_3.Get();
    if (!candidate || candidate == transition) candidate = b->transition_to_2.Get();
    if (!candidate) return nullptr;
    // Without a transition to compare with there is nothing "further along".
    if (!transition) return nullptr;
    if (candidate->GetTransform().Position().z <= transition->GetTransform().Position().z) return nullptr;
    return candidate;
}

void Section::SpawnColors(std::span<const RopeColors* const> colors, engine::Vector2 minMaxZ) {
    if (colors.empty()) return;
    std::vector<PickupsUpdater*> groups;
    FindAllInDescendants(groups);
    for (PickupsUpdater* g : groups) {
        const float z = g->GetTransform().Position().z;
        if (z < minMaxZ.x || z > minMaxZ.y) continue;
        for (const RopeColors* c : colors)
            if (c) g->SpawnColors(*c);
    }
}

void Section::RefreshPickups() {
    pickupScratch.clear();
    FindAllInDescendants(pickupScratch);
    pickups.assign(pickupScratch.begin(), pickupScratch.end());
}

void Section::OnFrame() {
    const double now = engine::Time::GameTime();
    if (timeToUpdatePickups < now) {
        RefreshPickups();
        timeToUpdatePickups = now + 1.0;
    }
}
