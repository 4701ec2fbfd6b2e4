#pragma once
// Vector maths shared by every layer: thin names over GLM plus the few helpers gameplay code
// needs (damping, clamping, angles). Positions are in world units, angles in degrees unless a
// name says radians.
#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>
#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtx/quaternion.hpp>
#include <algorithm>
#include <cmath>

namespace engine {

using Vector2 = glm::vec2;
using Vector3 = glm::vec3;
using Vector4 = glm::vec4;
using Quaternion = glm::quat;
using Matrix4 = glm::mat4;

struct Color {
    float r = 1.f, g = 1.f, b = 1.f, a = 1.f;
    constexpr Color() = default;
    constexpr Color(float r_, float g_, float b_, float a_ = 1.f) : r(r_), g(g_), b(b_), a(a_) {}
    bool operator==(const Color&) const = default;
    static Color Lerp(const Color& x, const Color& y, float t) {
        return {x.r + (y.r - x.r) * t, x.g + (y.g - x.g) * t, x.b + (y.b - x.b) * t, x.a + (y.a - x.a) * t};
    }
};

/// A half-line: `origin` plus a unit `direction` (cameras' screen rays, plane queries).
struct Ray {
    Vector3 origin{0.f};
    Vector3 direction{0.f, 0.f, 1.f};
    Vector3 GetPoint(float distance) const { return origin + direction * distance; }
};

namespace math {

inline constexpr float PI = 3.14159265358979323846f;
inline constexpr float DEG2RAD = PI / 180.f;
inline constexpr float RAD2DEG = 180.f / PI;

inline float Clamp(float v, float lo, float hi) { return std::min(std::max(v, lo), hi); }
inline float Clamp01(float v) { return Clamp(v, 0.f, 1.f); }
inline float Lerp(float a, float b, float t) { return a + (b - a) * Clamp01(t); }
inline float LerpUnclamped(float a, float b, float t) { return a + (b - a) * t; }
inline float InverseLerp(float a, float b, float v) { return a == b ? 0.f : Clamp01((v - a) / (b - a)); }
inline float MoveTowards(float current, float target, float maxDelta) {
    if (std::fabs(target - current) <= maxDelta) return target;
    return current + (target > current ? maxDelta : -maxDelta);
}
inline Vector3 MoveTowards(const Vector3& current, const Vector3& target, float maxDistance) {
    Vector3 d = target - current;
    float len = glm::length(d);
    if (len <= maxDistance || len == 0.f) return target;
    return current + d / len * maxDistance;
}
inline float Magnitude(const Vector3& v) { return glm::length(v); }
inline float SqrMagnitude(const Vector3& v) { return glm::dot(v, v); }
inline float Distance(const Vector3& a, const Vector3& b) { return glm::length(a - b); }
inline Vector3 Normalized(const Vector3& v) {
    float len = glm::length(v);
    return len > 1e-6f ? v / len : Vector3(0.f);
}
inline Vector3 ClampMagnitude(const Vector3& v, float maxLength) {
    float len = glm::length(v);
    return len > maxLength && len > 0.f ? v * (maxLength / len) : v;
}

/// Critically damped spring towards target; velocity is kept by the caller between calls.
/// @param smoothTime seconds to reach the target roughly; @param dt seconds of this step.
inline float SmoothDamp(float current, float target, float& velocity, float smoothTime, float dt,
                        float maxSpeed = INFINITY) {
    smoothTime = std::max(0.0001f, smoothTime);
    float omega = 2.f / smoothTime;
    float x = omega * dt;
    float exp = 1.f / (1.f + x + 0.48f * x * x + 0.235f * x * x * x);
    float change = current - target;
    float maxChange = maxSpeed * smoothTime;
    change = Clamp(change, -maxChange, maxChange);
    float temp = (velocity + omega * change) * dt;
    velocity = (velocity - omega * temp) * exp;
    float output = (current - change) + (change + temp) * exp;
    if ((target - current > 0.f) == (output > target)) {
        output = target;  // overshot: stop there
        velocity = 0.f;
    }
    return output;
}
inline Vector3 SmoothDamp(const Vector3& current, const Vector3& target, Vector3& velocity, float smoothTime,
                          float dt, float maxSpeed = INFINITY) {
    return {SmoothDamp(current.x, target.x, velocity.x, smoothTime, dt, maxSpeed),
            SmoothDamp(current.y, target.y, velocity.y, smoothTime, dt, maxSpeed),
            SmoothDamp(current.z, target.z, velocity.z, smoothTime, dt, maxSpeed)};
}

/// Rotation from Euler angles in degrees, applied z, then x, then y (yaw last).
inline Quaternion Euler(const Vector3& degrees) {
    Quaternion qy = glm::angleAxis(degrees.y * DEG2RAD, Vector3(0, 1, 0));
    Quaternion qx = glm::angleAxis(degrees.x * DEG2RAD, Vector3(1, 0, 0));
    Quaternion qz = glm::angleAxis(degrees.z * DEG2RAD, Vector3(0, 0, 1));
    return qy * qx * qz;
}
/// Euler angles in degrees (inverse of Euler), each in [0, 360).
Vector3 EulerAngles(const Quaternion& q);
/// Rotation whose forward (+z) looks along `forward`, with `up` as close to up as possible.
Quaternion LookRotation(const Vector3& forward, const Vector3& up = Vector3(0, 1, 0));
inline const Quaternion& Identity() {
    static const Quaternion q(1.f, 0.f, 0.f, 0.f);
    return q;
}

}  // namespace math
}  // namespace engine
