#include "game/race/PickupsUpdater.h"

#include "Toolkit/RandomShuffle.h"
#include "engine/core/Log.h"

using ORV::UvelToolkit::RandomGenerator;

PickupsUpdater::PickupsUpdater(const PickupsUpdater& other) : CoreBehaviour(other), maxColors(other.maxColors) {}

PickupsUpdater::~PickupsUpdater() { Unsubscribe(); }

void PickupsUpdater::Unsubscribe() {
    for (size_t i = 0; i < allPickups.size() && i < pickupTokens.size(); ++i)
        if (PickupLength* p = allPickups[i].Get()) p->didPickup.Unsubscribe(pickupTokens[i]);
    pickupTokens.clear();
}

void PickupsUpdater::Init(int nbColors) {
    Unsubscribe();
    std::vector<PickupLength*> found;
    FindAllInDescendants(found);
    allPickups.assign(found.begin(), found.end());
    for (PickupLength* p : found) p->Activate(false);

    if (nbColors < 1) {
        engine::Log::Warning("PickupsUpdater on {} was initialised for {} racers; its pickups are shared as if for 1",
                             Name(), nbColors);
        nbColors = 1;
    }
    maxColors = nbColors;

    const engine::Ref<PickupsUpdater> self(this);
    pickupTokens.reserve(found.size());
    for (PickupLength* p : found)
        pickupTokens.push_back(p->didPickup.Subscribe([self](PickupLength* taken) {
            if (PickupsUpdater* group = self.Get()) group->DidPickup(taken);
        }));
    freeColors.clear();
    // Every colour a pickup can hold may be waiting at once; sized here so taking allocates nothing.
    freeColors.reserve(found.size());
    candidates.reserve(found.size());
}

void PickupsUpdater::DidPickup(PickupLength* obj) {
    // A pickup that never had a colour has nothing to hand back.
    if (obj && obj->ColorDef()) freeColors.push_back(obj->ColorName());
}

void PickupsUpdater::GatherAbsent(bool cooldownFinishedOnly) {
    candidates.clear();
    for (const auto& ref : allPickups) {
        PickupLength* p = ref.Get();
        if (!p || p->CanBeTaken()) continue;
        if (cooldownFinishedOnly && !p->IsCooldownFinished()) continue;
        candidates.push_back(p);
    }
}

void PickupsUpdater::SpawnColors(const RopeColors& colors) {
    GatherAbsent(false);
    const size_t share = allPickups.size() / static_cast<size_t>(maxColors);
    size_t given = 0;
    for (PickupLength* p : MyExtensions::Shuffle(candidates)) {
        if (given >= share) break;
        p->SetColor(colors);
        if (ColorRopeString* piece = p->color.Get()) piece->UpdateMeshesRaw(colors);
        p->Activate(true);
        ++given;
    }
}

void PickupsUpdater::OnFrame() {
    // Nothing waits: skip the search (and the shuffle's index array) altogether.
    if (freeColors.empty()) return;
    GatherAbsent(true);
    if (candidates.empty()) return;
    // The respawned colour comes from the global generator, never from the level's own.
    RandomGenerator& random = RandomGenerator::Global();
    for (PickupLength* p : MyExtensions::Shuffle(candidates)) {
        if (freeColors.empty()) break;
        const auto index =
            static_cast<size_t>(random.NextRange(0, static_cast<std::int32_t>(freeColors.size())));
        // Looked up now, by name: the definition may have been reloaded since the take.
        const RopeColors* colorDef = RopeColors::GetDef(GetCoreDef(), freeColors[index]);
        if (colorDef) {
            p->SetColor(*colorDef);
            if (ColorRopeString* piece = p->color.Get()) piece->UpdateMeshesRaw(*colorDef);
            p->Activate(true);
        } else {
            engine::Log::Warning("Pickup colour \"{}\" is no longer defined; the pickup stays away", freeColors[index]);
        }
        freeColors.erase(freeColors.begin() + static_cast<std::ptrdiff_t>(index));
    }
}
