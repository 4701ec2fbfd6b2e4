#pragma once
// A door socket. A racer that walks in with a cable of an accepted colour plugs it here: the
// cable is re-pinned between this socket and the racer's current socket, and every door of
// `doors` switches (open <-> closed). A cancel volume releases the cable, which switches them
// back. The win socket (`winTrigger`) ends the race for the racer that plugs into it.
#include <vector>

#include "engine/core/Object.h"
#include "engine/render/anim/Animator.h"
#include "engine/rope/ColliderWrapper.h"
#include "game/core/CoreBehaviour.h"
#include "game/race/ColorListRopeString.h"
#include "game/race/Door.h"
#include "game/race/NewAnchorTrigger.h"
#include "game/race/OrvLumoRope.h"

class DoorTrigger : public CoreBehaviour {
public:
    std::vector<engine::Ref<Door>> doors;             // switched on every plug and release
    engine::Ref<ColorListRopeString> acceptColors;    // the cable colours accepted here
    engine::Ref<lumo::ColliderWrapper> lumoCollider;  // the plugged cable's end is pinned to it
    bool winTrigger = false;                          // plugging in here wins the race
    engine::Ref<engine::Animator> anim;               // "IsConnected" while a cable is plugged

    /// The ordinary socket at the other end of the plugged cable; null while nothing is plugged.
    NewAnchorTrigger* AttachedAnchor() const { return attachedAnchor.Get(); }

    /// Records `anchor` (null: the cable was released), switches every door and sets
    /// "IsConnected". An empty entry of `doors` is logged as an error and skipped.
    void DidTrigger(NewAnchorTrigger* anchor);

    /// Whether a racer holding `rope` may plug it here: nothing is plugged yet, there is a cable
    /// and `acceptColors` lists its colour (exact comparison).
    bool CanAccept(const OrvLumoRope* rope) const;
    /// The cable side of plugging in, for the racer that holds `rope` from socket `from`: the
    /// cable is re-pinned from this socket (zero offset) to `from` (zero offset), given 1.5
    /// units of slack, its plug's rotation forced and its material switched to RopeCharging;
    /// then DidTrigger(from). The racer lets go of both afterwards. Callers check CanAccept.
    void Plug(OrvLumoRope& rope, NewAnchorTrigger& from);

    template <class V> void Visit(V& v) {
        v("doors", doors);
        v("acceptColors", acceptColors);
        v("lumoCollider", lumoCollider);
        v("winTrigger", winTrigger);
        v("anim", anim);
    }

private:
    engine::Ref<NewAnchorTrigger> attachedAnchor;
};
