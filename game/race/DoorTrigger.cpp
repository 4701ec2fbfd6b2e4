/*
 * Hands a cable over from racer to door socket: Plug re-pins it and ends in DidTrigger, whose
 * record of the anchor makes CanAccept refuse further cables until DidTrigger(nullptr) clears it.
 */
#include "game/race/DoorTrigger.h"

#include "engine/core/Log.h"

void DoorTrigger::DidTrigger(NewAnchorTrigger* anchor) {
    engine::Log::Info("didtrigger");
    for (const engine::Ref<Door>& entry : doors) {
        Door* door = entry.Get();
        if (!door) {
            engine::Log::Error("Door trigger contains a null door");
            continue;
        }
        // Flips each door on its own state: with one open and one shut, plugging swaps them and
        // the release swaps them back.
        door->SetOpen(!door->isOpen);
    }
    attachedAnchor = anchor;
    if (engine::Animator* a = anim.Get()) a->SetBool("IsConnected", anchor != nullptr);
}

bool DoorTrigger::CanAccept(const OrvLumoRope* rope) const {
    const ColorListRopeString* accepted = acceptColors.Get();
    return !attachedAnchor && rope && accepted && accepted->Accepts(rope->color);
}

void DoorTrigger::Plug(OrvLumoRope& rope, NewAnchorTrigger& from) {
    const engine::Vector3 zero(0.f);
    rope.RemoveFirstConstraintAndAddConstraint(lumoCollider.Get(), zero);
    rope.Pin(lumoCollider.Get(), zero, from.lumoCollider.Get(), zero);
    rope.ChangeLength(rope.RestLength() + 1.5f);
    if (EndRope* plug = rope.endRope.Get()) plug->forceRotation = true;
    rope.SetMat(RopeColors::Type::RopeCharging);
    DidTrigger(&from);
}
