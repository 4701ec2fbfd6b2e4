/*
 * FollowTarget and OnFrame both measure with Offset and then call Steer, which uses walker
 * unchecked and so must follow a successful Offset. Arrival is tested only in OnFrame, so a target
 * already within reach still gets one input first.
 */
#include "game/race/WalkerToPosition.h"

bool WalkerToPosition::Offset(engine::Vector3& offset) const {
    const Walker* w = walker.Get();
    const engine::Transform* t = target.Get();
    if (!w || !t) return false;
    const engine::Vector3 to = t->Position();
    const engine::Vector3 from = w->GetTransform().Position();
    // Height is dropped so that it cannot prevent arrival: a target (3, 5, 4) away counts as 5
    // units off.
    offset = engine::Vector3(to.x - from.x, 0.f, to.z - from.z);
    return true;
}

void WalkerToPosition::Steer(const engine::Vector3& offset) {
    // Input space: x is world x, y is world z.
    const engine::Vector3 dir = engine::math::Normalized(engine::Vector3(offset.x, offset.z, 0.f)) * moveSpeed;
    walker->InputMove(dir, 1.f, GetCoreDef()->player.maxMoveSpeed);
}

void WalkerToPosition::FollowTarget(engine::Transform* newTarget) {
    target = newTarget;
    engine::Vector3 offset;
    if (Offset(offset)) Steer(offset);
}

void WalkerToPosition::OnFrame() {
    engine::Vector3 offset;
    if (!Offset(offset)) return;
    if (engine::math::Magnitude(offset) <= 0.1f) {
        walker->StopMove();
        target = nullptr;
        return;
    }
    Steer(offset);
}
