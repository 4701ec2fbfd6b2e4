/*
 * Follows each door socket to its attached anchor and the cable held there, then frees that cable.
 */
#include "game/race/TriggerCancel.h"

void TriggerCancel::CancelAll() {
    for (const engine::Ref<DoorTrigger>& entry : triggersToCancel) {
        DoorTrigger* door = entry.Get();
        NewAnchorTrigger* anchor = door ? door->AttachedAnchor() : nullptr;
        OrvLumoRope* cable = anchor ? anchor->currentRope.Get() : nullptr;
        // A gap anywhere in the chain ends here, so door and anchor are non-null below.
        if (!cable) continue;
        if (EndRope* plug = cable->endRope.Get()) plug->forceRotation = false;
        cable->SetMat(RopeColors::Type::Rope);
        cable->LoseFirstConstraint();
        anchor->shouldRetract = true;
        door->DidTrigger(nullptr);
    }
}
