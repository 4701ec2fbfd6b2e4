/*
 * Turns collider components into world-space solids and answers geometric questions about them:
 * bounds, distance to a point and a triangle mesh. Each concrete WorldShape reads the transform
 * and its own fields afresh, applies scale once and fills the ColliderWorldShape fields its kind
 * needs. Bounds, SqrDistance and AppendTriangles then work from that plain value without touching
 * the scene. The component half ties registration to enabling: OnEnabled hands the collider to its
 * scene's PhysicsWorld, and rt.world records that until it is removed.
 */
#include "engine/physics/Collider.h"

#include <cmath>

#include "engine/core/SceneObject.h"
#include "engine/core/Transform.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/CapsuleCollider.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/RigidBody.h"
#include "engine/physics/SphereCollider.h"

namespace engine {

namespace {

Vector3 ClosestOnSegment(const Vector3& a, const Vector3& b, const Vector3& p) {
    Vector3 ab = b - a;
    float len2 = glm::dot(ab, ab);
    // A capsule squeezed to a sphere has equal ends; returning early avoids dividing zero by zero.
    if (len2 <= 0.f) return a;
    float t = math::Clamp01(glm::dot(p - a, ab) / len2);
    return a + ab * t;
}

float MaxAbs(float a, float b) { return std::max(std::fabs(a), std::fabs(b)); }

// Appends triangle (a, b, c) turned so that its normal points away from `inside`.
void AddTriangle(std::vector<Vector3>& v, std::vector<int>& idx, int a, int b, int c, const Vector3& inside) {
    const Vector3& pa = v[static_cast<size_t>(a)];
    Vector3 n = glm::cross(v[static_cast<size_t>(b)] - pa, v[static_cast<size_t>(c)] - pa);
    Vector3 centroid = (pa + v[static_cast<size_t>(b)] + v[static_cast<size_t>(c)]) / 3.f;
    // A negative dot means the normal faces inwards, so swapping two corners reverses the winding.
    // Callers can therefore list corners in either order.
    if (glm::dot(n, centroid - inside) < 0.f) std::swap(b, c);
    idx.push_back(a);
    idx.push_back(b);
    idx.push_back(c);
}

}  // namespace

// ---- ColliderWorldShape -------------------------------------------------------------------

Aabb ColliderWorldShape::Bounds() const {
    switch (kind) {
        case Kind::BOX: {
            glm::mat3 r = glm::mat3_cast(rotation);
            Vector3 e(0.f);
            // Each rotated axis adds its absolute world components times its half extent. Half
            // extents of 1 turned 45 degrees about y reach 0.707 + 0.707 = 1.414 along x.
            for (int axis = 0; axis < 3; ++axis) e += glm::abs(r[axis]) * halfExtents[axis];
            return {center - e, center + e};
        }
        case Kind::SPHERE:
            return {center - Vector3(radius), center + Vector3(radius)};
        case Kind::CAPSULE:
            return {glm::min(segmentA, segmentB) - Vector3(radius), glm::max(segmentA, segmentB) + Vector3(radius)};
    }
    return {};
}

float ColliderWorldShape::SqrDistance(const Vector3& p) const {
    switch (kind) {
        case Kind::BOX: {
            // The conjugate undoes the rotation only for a unit quaternion. In the box's frame
            // each axis can be clamped on its own: local x = 3 with half extent 1 leaves 2, which
            // gives 4 when squared.
            Vector3 local = glm::conjugate(rotation) * (p - center);
            Vector3 d = glm::max(glm::abs(local) - halfExtents, Vector3(0.f));
            return glm::dot(d, d);
        }
        case Kind::SPHERE: {
            // Clamp before squaring, or a point 0.3 inside the surface would report 0.09 instead
            // of 0.
            float d = std::max(glm::length(p - center) - radius, 0.f);
            return d * d;
        }
        case Kind::CAPSULE: {
            float d = std::max(glm::length(p - ClosestOnSegment(segmentA, segmentB, p)) - radius, 0.f);
            return d * d;
        }
    }
    return 0.f;
}

void ColliderWorldShape::AppendTriangles(std::vector<Vector3>& vertices, std::vector<int>& indices, int segments) const {
    // Indices are offset by what the caller already holds, so several shapes can share one pair of
    // arrays.
    const int base = static_cast<int>(vertices.size());
    if (kind == Kind::BOX) {
        for (int i = 0; i < 8; ++i) {
            Vector3 s((i & 1) ? 1.f : -1.f, (i & 2) ? 1.f : -1.f, (i & 4) ? 1.f : -1.f);
            vertices.push_back(center + rotation * (s * halfExtents));
        }
        // Faces as corner quads (bit 0 = +x, bit 1 = +y, bit 2 = +z).
        static const int FACES[6][4] = {{0, 4, 6, 2}, {1, 3, 7, 5}, {0, 1, 5, 4},
                                        {2, 6, 7, 3}, {0, 2, 3, 1}, {4, 5, 7, 6}};
        for (const auto& f : FACES) {
            AddTriangle(vertices, indices, base + f[0], base + f[1], base + f[2], center);
            AddTriangle(vertices, indices, base + f[0], base + f[2], base + f[3], center);
        }
        return;
    }

    // Spheres and capsules: rings of latitude around the axis, with a pole vertex at each end.
    segments = std::clamp(segments, 3, 64);
    Vector3 a = segmentA, b = segmentB;
    // SphereCollider leaves the segment ends at their zero defaults, so the centre has to stand in
    // for both.
    if (kind == Kind::SPHERE) a = b = center;
    Vector3 axis = b - a;
    float len = glm::length(axis);
    axis = len > 1e-6f ? axis / len : Vector3(0.f, 1.f, 0.f);
    // Cross with a helper axis that is not close to parallel; a parallel one would give a zero
    // vector that cannot be normalised.
    Vector3 u = std::fabs(axis.y) < 0.9f ? glm::normalize(glm::cross(axis, Vector3(0.f, 1.f, 0.f)))
                                          : glm::normalize(glm::cross(axis, Vector3(1.f, 0.f, 0.f)));
    Vector3 v = glm::cross(axis, u);
    // With 8 segments this is 8 stacks, so k runs from 1 to 7 and the equator is k = 4.
    const int stacks = std::max(2, segments / 2) * 2;  // even, so the equator is a ring
    auto inside = [&](const Vector3& p) { return ClosestOnSegment(a, b, p); };

    vertices.push_back(a - axis * radius);  // south pole
    int ringCount = 0;
    for (int k = 1; k < stacks; ++k) {
        float phi = math::PI * static_cast<float>(k) / static_cast<float>(stacks);
        // A capsule with length gets its equator twice, once around each segment end, and the band
        // between the two copies is the cylinder wall. With 8 segments that makes 8 rings instead
        // of a sphere's 7.
        int copies = (k == stacks / 2 && len > 1e-6f) ? 2 : 1;
        for (int copy = 0; copy < copies; ++copy) {
            Vector3 c = (k < stacks / 2 || (k == stacks / 2 && copy == 0)) ? a : b;
            for (int j = 0; j < segments; ++j) {
                float theta = 2.f * math::PI * static_cast<float>(j) / static_cast<float>(segments);
                Vector3 dir = std::sin(phi) * (std::cos(theta) * u + std::sin(theta) * v) - std::cos(phi) * axis;
                vertices.push_back(c + dir * radius);
            }
            ++ringCount;
        }
    }
    vertices.push_back(b + axis * radius);  // north pole
    const int south = base, north = static_cast<int>(vertices.size()) - 1;
    // The 1 skips the south pole, and the modulo joins the last vertex of a ring to its first.
    auto ring = [&](int r, int j) { return base + 1 + r * segments + (j % segments); };
    for (int j = 0; j < segments; ++j) {
        int p = ring(0, j), q = ring(0, j + 1);
        AddTriangle(vertices, indices, south, p, q, inside(vertices[static_cast<size_t>(p)]));
    }
    for (int r = 0; r + 1 < ringCount; ++r) {
        for (int j = 0; j < segments; ++j) {
            int p0 = ring(r, j), p1 = ring(r, j + 1), q0 = ring(r + 1, j), q1 = ring(r + 1, j + 1);
            Vector3 in = inside((vertices[static_cast<size_t>(p0)] + vertices[static_cast<size_t>(q1)]) * 0.5f);
            AddTriangle(vertices, indices, p0, p1, q1, in);
            AddTriangle(vertices, indices, p0, q1, q0, in);
        }
    }
    for (int j = 0; j < segments; ++j) {
        int p = ring(ringCount - 1, j), q = ring(ringCount - 1, j + 1);
        AddTriangle(vertices, indices, north, q, p, inside(vertices[static_cast<size_t>(p)]));
    }
}

// ---- Collider -----------------------------------------------------------------------------

Collider::Collider(const Collider& other) : Component(other), isTrigger(other.isTrigger), friction(other.friction) {}

// Passing false drops the trigger pairs without queuing exits, so no callback receives a collider
// that is half destroyed.
Collider::~Collider() {
    // Normally removed when switched off; this covers colliders deleted without that.
    if (rt.world) rt.world->RemoveCollider(*this, false);
}

int Collider::Layer() const { return GetSceneObjectPtr() ? GetSceneObject().Layer() : 0; }

RigidBody* Collider::AttachedRigidBody() const {
    // While registered this is the host found at the last sync, so a re-parenting shows only after
    // the next one. Null here means static.
    if (rt.world) return rt.host;
    return GetSceneObjectPtr() ? GetSceneObject().FindInAncestors<RigidBody>() : nullptr;
}

void Collider::OnEnabled() {
    // Without a world nothing is registered; a PhysicsWorld created later picks up enabled
    // colliders in its constructor.
    if (PhysicsWorld* w = PhysicsWorld::Find(GetScene())) w->AddCollider(*this);
}

void Collider::OnDisabled() {
    if (rt.world) rt.world->RemoveCollider(*this);
}

// ---- concrete shapes ----------------------------------------------------------------------

ColliderWorldShape BoxCollider::WorldShape() const {
    const Transform& t = GetTransform();
    ColliderWorldShape s;
    s.kind = ColliderWorldShape::Kind::BOX;
    s.center = t.TransformPoint(center);
    s.rotation = t.Rotation();
    // A mirrored object has negative scale; the absolute value keeps half extents non-negative, as
    // SqrDistance needs. Size 2 at scale -3 gives 3.
    s.halfExtents = glm::abs(size * t.LossyScale()) * 0.5f;
    return s;
}

ColliderWorldShape SphereCollider::WorldShape() const {
    const Transform& t = GetTransform();
    Vector3 scale = t.LossyScale();
    ColliderWorldShape s;
    s.kind = ColliderWorldShape::Kind::SPHERE;
    s.center = t.TransformPoint(center);
    s.rotation = t.Rotation();
    // A sphere cannot become an ellipsoid, so uneven scale uses the largest axis: radius 0.5 at
    // scale (1, 2, 3) gives 1.5.
    s.radius = std::fabs(radius) * std::max(MaxAbs(scale.x, scale.y), std::fabs(scale.z));
    return s;
}

ColliderWorldShape CapsuleCollider::WorldShape() const {
    const Transform& t = GetTransform();
    Vector3 scale = t.LossyScale();
    // The direction indexes vectors below, so a value outside the enum must be pulled into range
    // first.
    int d = std::clamp(static_cast<int>(direction), 0, 2);
    Vector3 localAxis(0.f);
    localAxis[d] = 1.f;
    ColliderWorldShape s;
    s.kind = ColliderWorldShape::Kind::CAPSULE;
    s.center = t.TransformPoint(center);
    s.rotation = t.Rotation();
    s.radius = std::fabs(radius) * MaxAbs(scale[(d + 1) % 3], scale[(d + 2) % 3]);
    // The caps take one radius from each end: height 2 and radius 0.5 leave 0.5 on each side of
    // the centre. Height 0.8 would give -0.1, so it stops at 0 and both ends coincide.
    float half = std::max(0.f, std::fabs(height * scale[d]) * 0.5f - s.radius);
    Vector3 axis = s.rotation * localAxis;
    s.segmentA = s.center - axis * half;
    s.segmentB = s.center + axis * half;
    return s;
}

}  // namespace engine
