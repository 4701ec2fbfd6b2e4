/*
 * Steps by speed times frame time, so the pace does not depend on frame rate.
 */
#include "game/race/MoveToPosition.h"

#include "engine/core/Time.h"
#include "engine/core/Transform.h"

void MoveToPosition::OnFrame() {
    engine::Transform& t = GetTransform();
    t.SetPosition(engine::math::MoveTowards(t.Position(), targetPosition, speed * engine::Time::FrameTime()));
}
