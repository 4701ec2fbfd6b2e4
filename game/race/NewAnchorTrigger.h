#pragma once
// A socket: a trigger volume whose collider wrapper holds the socket-side end of a cable. A
// racer standing in a free socket takes it and lays a fresh cable from it; once the racer lets
// go, the socket reels the abandoned cable in and destroys it.
//
// States: free (no cable; the fake plug shows), holding a racer's cable or a cable plugged into
// a door socket (shouldRetract false), reeling in (shouldRetract true) until the rest length
// runs out, then free again.
#include "engine/core/Math.h"
#include "engine/core/Object.h"
#include "engine/core/SceneObject.h"
#include "engine/rope/ColliderWrapper.h"
#include "game/core/CoreBehaviour.h"
#include "game/race/ColorRopeString.h"
#include "game/race/OrvLumoRope.h"

class NewAnchorTrigger : public CoreBehaviour {
public:
    float lengthNewAnchor = 10.f;                     // cable length this socket grants, world units
    engine::Ref<lumo::ColliderWrapper> lumoCollider;  // the cable's socket-side end is pinned to it
    engine::Vector3 anchorOffset{0.f, 0.5f, 0.f};     // that pin's offset on lumoCollider, local
    engine::Ref<OrvLumoRope> currentRope;             // empty while the socket is free
    bool shouldRetract = false;                       // reel currentRope in
    engine::Ref<ColorRopeString> color;               // repainted in the colour of the taking racer
    engine::Ref<engine::SceneObject> fakePlug;        // shown while no cable is attached; may be empty
    int eliminationStep = -1;                         // -1: outside every elimination step

    /// No cable attached and the colour piece holds a colour name.
    bool CanBeTaken() const;
    /// Whether a racer holding `held` (null: none) may take this socket: it must be takeable
    /// and, when the racer holds one, have another collider wrapper and a strictly greater
    /// elimination step. Sockets of step -1 are therefore only for racers without a socket.
    bool CanBeTakenFrom(const NewAnchorTrigger* held) const;
    /// Attaches the cable the taking racer has just created; hides the fake plug.
    void SetCurrentRope(OrvLumoRope* rope);

    template <class V> void Visit(V& v) {
        v("lengthNewAnchor", lengthNewAnchor);
        v("lumoCollider", lumoCollider);
        v("anchorOffset", anchorOffset);
        v("currentRope", currentRope);
        v("shouldRetract", shouldRetract);
        v("color", color);
        v("fakePlug", fakePlug);
        v("eliminationStep", eliminationStep);
    }

protected:
    /// Reels in: each frame the rest length drops by the game definition's ropeBackSpeed x frame
    /// time; when that would reach 0 or less, or the rest length is already below 0.1, the cable
    /// is destroyed instead and the socket is free (shouldRetract stays set).
    void OnFrame() override;

private:
    bool warnedNoDef = false;
};
