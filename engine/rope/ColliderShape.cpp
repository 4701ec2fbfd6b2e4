/*
 * Tests a particle, treated as a small sphere, against boxes, spheres and capsules in world space.
 * UpdateWorld derives the world-space values from a transform, while SetWorld takes them directly;
 * one of them has to run before WorldBounds or Penetration, and again after the owner moves.
 * Penetration reports a contact as an outward unit normal and a depth, and moving the particle by
 * normal * depth brings it to just touching. Without a contact normal and depth are left
 * unwritten.
 */
#include "engine/rope/ColliderShape.h"

#include "engine/core/Transform.h"

namespace lumo {

namespace {
float MaxAbs(const Vector3& v) { return std::max(std::fabs(v.x), std::max(std::fabs(v.y), std::fabs(v.z))); }

// Sphere against a sphere of radius `solidRadius` at `c`; also serves the capsule's segment.
bool SpherePenetration(const Vector3& c, float solidRadius, const Vector3& p, float r, Vector3& normal,
                       float& depth) {
    Vector3 d = p - c;
    float dist2 = glm::dot(d, d);
    float reach = solidRadius + r;
    // Comparing squares saves the root for particles that miss. Exact touching is no contact. With
    // radii 1 and 0.2, a distance of 1.1 gives a depth of 0.1.
    if (dist2 >= reach * reach) return false;
    float dist = std::sqrt(dist2);
    // A particle exactly at the centre has no direction of its own; push it up.
    normal = dist > 1e-6f ? d / dist : Vector3(0.f, 1.f, 0.f);
    depth = reach - dist;
    return true;
}
}  // namespace

void BoxShape::UpdateWorld(const engine::Transform& owner) {
    Vector3 scale = owner.LossyScale();
    worldRotation = owner.Rotation();
    inverseRotation = glm::inverse(worldRotation);
    worldCenter = owner.TransformPoint(center);
    // Mirrored scales are negative, and Penetration needs non-negative extents for its clamp: size
    // 2 at scale -3 gives 3.
    halfExtents = glm::abs(size * scale) * 0.5f;
}

void BoxShape::SetWorld(const Vector3& c, const Quaternion& rotation, const Vector3& half) {
    worldCenter = c;
    worldRotation = rotation;
    inverseRotation = glm::inverse(rotation);
    halfExtents = glm::abs(half);
}

Aabb BoxShape::WorldBounds() const {
    glm::mat3 r = glm::mat3_cast(worldRotation);
    // Sums how far the rotated half axes reach along x, y and z. Half extents (2, 1, 1) turned 90
    // degrees about z give (1, 2, 1).
    Vector3 e = glm::abs(r[0]) * halfExtents.x + glm::abs(r[1]) * halfExtents.y + glm::abs(r[2]) * halfExtents.z;
    return {worldCenter - e, worldCenter + e};
}

bool BoxShape::Penetration(const Vector3& point, float radius, Vector3& normal, float& depth) const {
    Vector3 local = inverseRotation * (point - worldCenter);
    // The nearest point of the box. It equals local when the centre is inside or on the surface,
    // which makes dist2 zero and leads to the face search below.
    Vector3 q = glm::clamp(local, -halfExtents, halfExtents);
    Vector3 d = local - q;
    float dist2 = glm::dot(d, d);
    if (dist2 > 0.f) {
        if (dist2 >= radius * radius) return false;
        float dist = std::sqrt(dist2);
        normal = worldRotation * (d / dist);
        depth = radius - dist;
        return true;
    }
    // Centre inside the box: leave through the nearest face.
    Vector3 gap = halfExtents - glm::abs(local);
    int axis = 0;
    if (gap.y < gap[axis]) axis = 1;
    if (gap.z < gap[axis]) axis = 2;
    Vector3 n(0.f);
    n[axis] = local[axis] >= 0.f ? 1.f : -1.f;
    normal = worldRotation * n;
    // The centre must cover the gap to the face and then its own radius: a gap of 0.3 and radius
    // 0.2 give 0.5.
    depth = gap[axis] + radius;
    return true;
}

void SphereShape::UpdateWorld(const engine::Transform& owner) {
    worldCenter = owner.TransformPoint(center);
    // A sphere cannot be stretched, so the largest axis scale counts.
    worldRadius = radius * MaxAbs(owner.LossyScale());
}

void SphereShape::SetWorld(const Vector3& c, float r) {
    worldCenter = c;
    worldRadius = std::fabs(r);
}

Aabb SphereShape::WorldBounds() const {
    return {worldCenter - Vector3(worldRadius), worldCenter + Vector3(worldRadius)};
}

bool SphereShape::Penetration(const Vector3& point, float r, Vector3& normal, float& depth) const {
    return SpherePenetration(worldCenter, worldRadius, point, r, normal, depth);
}

void CapsuleShape::UpdateWorld(const engine::Transform& owner) {
    Vector3 scale = glm::abs(owner.LossyScale());
    int ax = std::clamp(axis, 0, 2);
    float along = scale[ax];
    float across = std::max(scale[(ax + 1) % 3], scale[(ax + 2) % 3]);
    worldRadius = radius * across;
    // The height includes both round caps: height 2 and radius 0.5 at scale 1 leave a half segment
    // of 0.5. If the caps use up the height, it becomes a sphere.
    float halfSegment = std::max(0.f, height * along * 0.5f - worldRadius);
    Vector3 dir(0.f);
    dir[ax] = 1.f;
    Vector3 c = owner.TransformPoint(center);
    Vector3 worldDir = owner.Rotation() * dir;
    worldA = c - worldDir * halfSegment;
    worldB = c + worldDir * halfSegment;
}

void CapsuleShape::SetWorld(const Vector3& a, const Vector3& b, float r) {
    worldA = a;
    worldB = b;
    worldRadius = std::fabs(r);
}

Aabb CapsuleShape::WorldBounds() const {
    Vector3 r(worldRadius);
    return {glm::min(worldA, worldB) - r, glm::max(worldA, worldB) + r};
}

bool CapsuleShape::Penetration(const Vector3& point, float r, Vector3& normal, float& depth) const {
    Vector3 ab = worldB - worldA;
    float len2 = glm::dot(ab, ab);
    // Clamping keeps the nearest point between the two ends. A segment of no length would divide
    // by zero, so worldA is used.
    float t = len2 > 0.f ? engine::math::Clamp01(glm::dot(point - worldA, ab) / len2) : 0.f;
    return SpherePenetration(worldA + ab * t, worldRadius, point, r, normal, depth);
}

}  // namespace lumo
