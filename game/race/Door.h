#pragma once
// A door opened and closed by door sockets. The animator's bool "IsOpen" follows the state (the
// controller animates the leaf), and the blocking collider is switched off while the door is
// open so racers can walk through.
#include <span>

#include "engine/core/Math.h"
#include "engine/core/Object.h"
#include "engine/physics/Collider.h"
#include "engine/render/anim/Animator.h"

class Door : public engine::Component {
public:
    bool isOpen = false;  // the template's value is the state at creation
    /// Solid that closes the way; switched off while open. When the template leaves it empty,
    /// the first solid (non-trigger) collider on the door's object or below is used.
    engine::Ref<engine::Collider> blockingCollider;

    /// Stores the state, sets the animator's "IsOpen" and switches the blocking collider.
    void SetOpen(bool open);
    engine::Animator* Anim() const { return anim.Get(); }
    void SetAnim(engine::Animator* a) { anim = a; }

    template <class V> void Visit(V& v) {
        v("anim", anim);
        v("isOpen", isOpen);
        v("blockingCollider", blockingCollider);
    }

protected:
    void OnCreate() override;
    void OnFirstFrame() override;

private:
    engine::Ref<engine::Animator> anim;
};

/// Metres a door's blocking box is grown by when routes are checked against it.
inline constexpr float DOOR_ROUTE_MARGIN = 0.1f;

/// The first of `doors` that is closed and whose blocking box (a box collider; other shapes are
/// not checked) a segment of `route` crosses, in the x-z plane; null when none does. Navigation
/// meshes are built without doors, so this is how a route learns that a gate shuts it.
const Door* FirstClosedDoorOn(std::span<const engine::Vector3> route, std::span<const engine::Ref<Door>> doors);
/// The same test for doors open or closed: the first of `doors` whose box `route` crosses.
const Door* FirstDoorOn(std::span<const engine::Vector3> route, std::span<const engine::Ref<Door>> doors);
