#pragma once
// A volume that, when a racer walks into it, releases the cables plugged into its door sockets:
// each cable comes free of its door socket and is reeled in by its ordinary socket, and the
// door socket's doors switch back.
#include <vector>

#include "engine/core/Object.h"
#include "game/race/DoorTrigger.h"

class TriggerCancel : public engine::Component {
public:
    std::vector<engine::Ref<DoorTrigger>> triggersToCancel;

    /// Releases, in list order, every door socket whose attached socket still holds a cable;
    /// empty entries and door sockets with nothing plugged are skipped.
    void CancelAll();

    template <class V> void Visit(V& v) { v("triggersToCancel", triggersToCancel); }
};
