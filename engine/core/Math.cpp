/*
 * Turns rotations into Euler angles, and a viewing direction into a rotation.
 */
#include "engine/core/Math.h"

namespace engine::math {

static float Wrap360(float deg) {
    float r = std::fmod(deg, 360.f);
    if (r < 0.f) r += 360.f;
    // A tiny negative such as -1e-9 plus 360 rounds to exactly 360, which must read as 0.
    if (r >= 360.f) r -= 360.f;
    return r;
}

Vector3 EulerAngles(const Quaternion& q) {
    // Inverse of Euler(): R = Ry * Rx * Rz.
    glm::mat3 m = glm::mat3_cast(q);
    // m[col][row]; element (row 1, col 2) = -sin(x)
    float sx = -m[2][1];
    sx = Clamp(sx, -1.f, 1.f);
    float x = std::asin(sx);
    float y, z;
    if (std::fabs(sx) < 0.9999f) {
        y = std::atan2(m[2][0], m[2][2]);
        z = std::atan2(m[0][1], m[1][1]);
    } else {
        // With x near ±90 degrees, y and z turn about the same axis, so y takes the whole turn.
        y = std::atan2(-m[0][2], m[0][0]);
        z = 0.f;
    }
    return {Wrap360(x * RAD2DEG), Wrap360(y * RAD2DEG), Wrap360(z * RAD2DEG)};
}

Quaternion LookRotation(const Vector3& forward, const Vector3& up) {
    Vector3 f = Normalized(forward);
    if (SqrMagnitude(f) == 0.f) return Identity();
    Vector3 r = glm::cross(up, f);
    // If up is parallel to forward the cross product vanishes; world z is tried next, then x
    // serves as right.
    if (SqrMagnitude(r) < 1e-12f) r = glm::cross(Vector3(0, 0, 1), f);
    if (SqrMagnitude(r) < 1e-12f) r = Vector3(1, 0, 0);
    r = Normalized(r);
    Vector3 u = glm::cross(f, r);
    glm::mat3 m(r, u, f);  // columns: right, up, forward
    return glm::normalize(glm::quat_cast(m));
}

}  // namespace engine::math
