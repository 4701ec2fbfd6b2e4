/*
 * Derives view sizes from the camera's z distance and field of view; width and bounds build on the
 * height, and the last function solves the width formula for the camera's z.
 */
#include "game/race/CameraUtils.h"

#include <cmath>

#include "engine/core/Transform.h"

namespace {
constexpr float DEGREES_TO_RADIANS = 0.017453292f;

float TanHalfFov(const engine::Camera& cam) { return std::tan(cam.fieldOfView * DEGREES_TO_RADIANS * 0.5f); }
}  // namespace

float CameraUtils::GetFrustumHeightAtZ(const engine::Camera& cam, float z) {
    return std::abs(cam.GetTransform().Position().z - z) * 2.f * TanHalfFov(cam);
}

float CameraUtils::GetFrustumWidthAtZ(const engine::Camera& cam, float z) {
    return GetFrustumHeightAtZ(cam, z) * cam.Aspect();
}

CameraUtils::CamBounds CameraUtils::GetCamBounds(const engine::Camera& cam, float z) {
    const float half = GetFrustumHeightAtZ(cam, z) * 0.5f;
    const float y = cam.GetTransform().Position().y;
    return {y + half, y - half};
}

float CameraUtils::GetCamZForFrustumWidthAtZ(const engine::Camera& cam, float z, float width) {
    // With a half-angle tangent of 1, aspect 2, z 100 and width 40, this gives 100 - 10 = 90.
    return z + width / (TanHalfFov(cam) * -2.f * cam.Aspect());
}
