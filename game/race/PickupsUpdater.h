#pragma once
// A group of cable-length pickups that share one stretch of a section between the racers expected
// there. The section initialises the group with that number of racers; each time racers of a
// colour are due in the stretch, the colour gets its share of the group (the group's pickup count
// divided by that number, rounded down) among the pickups not shown yet. A taken pickup hands its
// colour back to the group, which shows it again, each frame, on any absent pickup whose
// cool-down is over, so a taken length comes back somewhere in the same group.
//
// Which pickups get a colour is shuffled with clock-seeded generators and the respawned colour is
// drawn from the global generator (RandomGenerator::Global): none of these choices touch the
// level's seeded generator.
#include <cstddef>
#include <string>
#include <vector>

#include "Toolkit/RandomGenerator.h"
#include "engine/core/EventList.h"
#include "engine/core/Object.h"
#include "game/core/CoreBehaviour.h"
#include "game/race/PickupLength.h"

class PickupsUpdater : public CoreBehaviour {
public:
    PickupsUpdater() = default;
    /// A copy is not initialised: it holds no pickups and listens to none.
    PickupsUpdater(const PickupsUpdater& other);
    ~PickupsUpdater() override;

    /// Gathers every active pickup at or below this object (depth first), hides them all and
    /// shares the group between `nbColors` racers. Forgets every colour waiting to respawn. A
    /// count below 1 is a data error: it is logged and the group is shared as if for 1.
    /// May be called again; the previous pickups are then no longer listened to.
    void Init(int nbColors);
    /// Shows the colour's share of the group among the absent pickups (chosen at random), each
    /// painted in `colors`. Nothing when every pickup is already present.
    void SpawnColors(const RopeColors& colors);

    int MaxColors() const { return maxColors; }
    size_t PickupCount() const { return allPickups.size(); }
    PickupLength* PickupAt(size_t index) const { return allPickups[index].Get(); }
    /// Names of the colours of taken pickups waiting to be shown again (one entry per pickup
    /// taken). Names, not definitions: the game definition may be reloaded meanwhile.
    const std::vector<std::string>& FreeColors() const { return freeColors; }

    /// Nothing of the group is set in the template: everything comes from Init.
    template <class V> void Visit(V&) {}

protected:
    void OnFrame() override;  // respawning

private:
    void DidPickup(PickupLength* obj);
    void Unsubscribe();
    /// The absent pickups (with a finished cool-down when asked), in array order, in `candidates`.
    void GatherAbsent(bool cooldownFinishedOnly);

    std::vector<engine::Ref<PickupLength>> allPickups;
    int maxColors = 1;
    std::vector<std::string> freeColors;

    // Working state, not data: the subscription of each entry of allPickups, and the candidate
    // list reused every frame so that the steady frame allocates nothing.
    std::vector<engine::EventToken> pickupTokens;
    std::vector<PickupLength*> candidates;
};
