#include "game/race/RotationTowards.h"

#include "engine/core/Time.h"
#include "engine/core/Transform.h"

engine::Quaternion RotationTowards::RotateTowards(const engine::Quaternion& from, const engine::Quaternion& to,
                                                  float maxDegrees) {
    // q and -q are the same orientation: the angle between them is that of the closer pair.
    const float d = std::min(std::fabs(glm::dot(from, to)), 1.f);
    const float degrees = 2.f * std::acos(d) * engine::math::RAD2DEG;
    if (degrees <= maxDegrees || degrees == 0.f) return to;
    return glm::slerp(from, to, std::max(0.f, maxDegrees) / degrees);
}

void RotationTowards::OnFrame() {
    engine::Transform& t = GetTransform();
    t.SetRotation(RotateTowards(t.Rotation(), targetRotation, speedRotation * engine::Time::FrameTime()));
}
