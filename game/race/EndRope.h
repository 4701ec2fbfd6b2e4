#pragma once
// The plug at the racer-side end of a cable. Particle 0 of the cable is pinned to the plug's
// collider wrapper, so the plug travels with that end; each frame the plug turns to point
// outward along the cable's first segment, or holds a fixed orientation while it sits in a door
// socket.
#include "engine/core/Math.h"
#include "engine/core/Object.h"
#include "engine/rope/ColliderWrapper.h"

class OrvLumoRope;

class EndRope : public engine::Component {
public:
    engine::Ref<lumo::ColliderWrapper> lumoCollider;  // the cable's particle 0 is pinned to it
    bool forceRotation = false;  // true: hold forcedRotation instead of following the cable

    EndRope() = default;
    EndRope(const EndRope&) = default;

    /// The cable this plug belongs to (set in the template).
    OrvLumoRope* Rope() const { return rope.Get(); }
    void SetRope(OrvLumoRope* value) { rope = value; }
    const engine::Quaternion& ForcedRotation() const { return forcedRotation; }
    void SetForcedRotation(const engine::Quaternion& q) { forcedRotation = q; }

    /// Turns the plug now, as each frame does: nothing without a cable or with fewer than two
    /// active particles; forcedRotation (world) when forceRotation is set; otherwise the look
    /// rotation of particle 0 minus its neighbour (world up as the up hint). Coincident end
    /// particles give no direction, so the plug then keeps its rotation.
    void UpdateOrientation();

    template <class V> void Visit(V& v) {
        v("lumoCollider", lumoCollider);
        v("rope", rope);
        v("forcedRotation", forcedRotation);
        v("forceRotation", forceRotation);
    }

protected:
    void OnFrame() override { UpdateOrientation(); }

private:
    engine::Ref<OrvLumoRope> rope;
    engine::Quaternion forcedRotation{1.f, 0.f, 0.f, 0.f};  // world, while plugged in a door
};
