#include "game/race/Door.h"

#include <vector>

#include "engine/core/SceneObject.h"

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
