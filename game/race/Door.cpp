#include "game/race/Door.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "engine/core/SceneObject.h"
#include "engine/core/Transform.h"
#include "engine/physics/BoxCollider.h"

void Door::OnCreate() {
    if (!blockingCollider.IsAssigned()) {
        std::vector<engine::Collider*> colliders;
        FindAllInDescendants(colliders, true);
        for (engine::Collider* c : colliders)
            if (!c->isTrigger) {
                blockingCollider = c;
                break;
            }
    }
    SetOpen(isOpen);
}

// An animator below the door, or after it on the same object, is created after the door and
// starts from its controller's defaults; the state is handed to it again before the first frame.
void Door::OnFirstFrame() {
    if (engine::Animator* a = anim.Get()) a->SetBool("IsOpen", isOpen);
}

void Door::SetOpen(bool open) {
    isOpen = open;
    if (engine::Animator* a = anim.Get()) a->SetBool("IsOpen", open);
    if (engine::Collider* blocker = blockingCollider.Get()) blocker->SetEnabled(!open);
}

namespace {

const Door* FirstDoorCrossed(std::span<const engine::Vector3> route, std::span<const engine::Ref<Door>> doors,
                             bool closedOnly) {
    for (const engine::Ref<Door>& d : doors) {
        const Door* door = d.Get();
        if (!door || (closedOnly && door->isOpen)) continue;
        const auto* box = dynamic_cast<const engine::BoxCollider*>(door->blockingCollider.Get());
        if (!box) continue;
        // Each segment against the leaf's box, in the box's own frame (slab test on x and z).
        // The box grows by a margin: a racer has a body, and two leaves that meet in the middle
        // must leave no seam for a route to slip through.
        const engine::Transform& t = box->GetTransform();
        const float lo[2] = {box->center.x - box->size.x * 0.5f - DOOR_ROUTE_MARGIN,
                             box->center.z - box->size.z * 0.5f - DOOR_ROUTE_MARGIN};
        const float hi[2] = {box->center.x + box->size.x * 0.5f + DOOR_ROUTE_MARGIN,
                             box->center.z + box->size.z * 0.5f + DOOR_ROUTE_MARGIN};
        for (std::size_t i = 1; i < route.size(); ++i) {
            const engine::Vector3 a = t.InverseTransformPoint(route[i - 1]), b = t.InverseTransformPoint(route[i]);
            const float from[2] = {a.x, a.z}, to[2] = {b.x, b.z};
            float enter = 0.f, leave = 1.f;
            bool misses = false;
            for (int axis = 0; axis < 2 && !misses; ++axis) {
                const float delta = to[axis] - from[axis];
                if (std::fabs(delta) < 1e-6f) {
                    misses = from[axis] < lo[axis] || from[axis] > hi[axis];
                    continue;
                }
                float t0 = (lo[axis] - from[axis]) / delta, t1 = (hi[axis] - from[axis]) / delta;
                if (t0 > t1) std::swap(t0, t1);
                enter = std::max(enter, t0);
                leave = std::min(leave, t1);
                misses = enter > leave;
            }
            if (!misses) return door;
        }
    }
    return nullptr;
}

}  // namespace

const Door* FirstClosedDoorOn(std::span<const engine::Vector3> route, std::span<const engine::Ref<Door>> doors) {
    return FirstDoorCrossed(route, doors, true);
}

const Door* FirstDoorOn(std::span<const engine::Vector3> route, std::span<const engine::Ref<Door>> doors) {
    return FirstDoorCrossed(route, doors, false);
}
