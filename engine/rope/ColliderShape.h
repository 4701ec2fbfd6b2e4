#pragma once
// Solids that rope particles collide with. A shape keeps a description in its owner's local
// space and, once per solver step, refreshes its world-space form from the owner's transform;
// the solver then asks it for bounds and for the push-out of a particle sphere.
//
// The built-in shapes (box, sphere, capsule) cover what the game's colliders are made of. The
// physics layer's colliders reach the rope through PhysicsColliderShape (physics/), which reads
// a collider's world shape into one of these; nothing in this file depends on the physics layer.
#include <cstdint>
#include <memory>

#include "engine/core/Math.h"

namespace engine {
class Transform;
}

namespace lumo {

using engine::Quaternion;
using engine::Vector3;

/// Collision filter of a particle or a shape: low 16 bits are the categories the thing belongs
/// to, high 16 bits the categories it collides with. Two things touch when each one's mask
/// holds a category of the other.
using Filter = std::uint32_t;
constexpr Filter MakeFilter(std::uint16_t categories, std::uint16_t mask) {
    return (static_cast<Filter>(mask) << 16) | categories;
}
constexpr bool FiltersCollide(Filter a, Filter b) {
    return ((a >> 16) & (b & 0xFFFFu)) != 0 && ((b >> 16) & (a & 0xFFFFu)) != 0;
}
inline constexpr Filter DEFAULT_FILTER = MakeFilter(1, 0xFFFF);

/// Axis-aligned box in world space.
struct Aabb {
    Vector3 min{0.f};
    Vector3 max{0.f};
    bool Overlaps(const Aabb& o) const {
        return min.x <= o.max.x && max.x >= o.min.x && min.y <= o.max.y && max.y >= o.min.y &&
               min.z <= o.max.z && max.z >= o.min.z;
    }
};

class ColliderShape {
public:
    virtual ~ColliderShape() = default;
    /// A copy for a copied owner (templates); the world form is refreshed before use.
    virtual std::unique_ptr<ColliderShape> Clone() const = 0;
    /// Recomputes the world-space form from the owner's placement (position, rotation, scale).
    virtual void UpdateWorld(const engine::Transform& owner) = 0;
    /// Bounds of the world-space form.
    virtual Aabb WorldBounds() const = 0;
    /// For a sphere of `radius` centred at `point` (world): true when it overlaps the solid,
    /// with `normal` the unit direction that pushes it out and `depth` (> 0) how far.
    virtual bool Penetration(const Vector3& point, float radius, Vector3& normal, float& depth) const = 0;
};

/// Oriented box; `center` and `size` in the owner's local space.
class BoxShape final : public ColliderShape {
public:
    Vector3 center{0.f};
    Vector3 size{1.f};

    BoxShape() = default;
    BoxShape(const Vector3& c, const Vector3& s) : center(c), size(s) {}
    std::unique_ptr<ColliderShape> Clone() const override { return std::make_unique<BoxShape>(*this); }
    void UpdateWorld(const engine::Transform& owner) override;
    /// Sets the world form directly (tests, shapes without an owner).
    void SetWorld(const Vector3& worldCenter, const Quaternion& rotation, const Vector3& halfExtents);
    Aabb WorldBounds() const override;
    bool Penetration(const Vector3& point, float radius, Vector3& normal, float& depth) const override;

private:
    Vector3 worldCenter{0.f};
    Quaternion worldRotation{1.f, 0.f, 0.f, 0.f};
    Quaternion inverseRotation{1.f, 0.f, 0.f, 0.f};  // kept: the solver asks once per particle
    Vector3 halfExtents{0.5f};
};

/// Sphere; `center` local, `radius` scaled by the largest axis of the owner's scale.
class SphereShape final : public ColliderShape {
public:
    Vector3 center{0.f};
    float radius = 0.5f;

    SphereShape() = default;
    SphereShape(const Vector3& c, float r) : center(c), radius(r) {}
    std::unique_ptr<ColliderShape> Clone() const override { return std::make_unique<SphereShape>(*this); }
    void UpdateWorld(const engine::Transform& owner) override;
    void SetWorld(const Vector3& worldCenter, float worldRadius);
    Aabb WorldBounds() const override;
    bool Penetration(const Vector3& point, float radius, Vector3& normal, float& depth) const override;

private:
    Vector3 worldCenter{0.f};
    float worldRadius = 0.5f;
};

/// Capsule along a local axis (0 = x, 1 = y, 2 = z); `height` is the full length tip to tip.
class CapsuleShape final : public ColliderShape {
public:
    Vector3 center{0.f};
    float radius = 0.5f;
    float height = 2.f;
    int axis = 1;

    CapsuleShape() = default;
    CapsuleShape(const Vector3& c, float r, float h, int ax) : center(c), radius(r), height(h), axis(ax) {}
    std::unique_ptr<ColliderShape> Clone() const override { return std::make_unique<CapsuleShape>(*this); }
    void UpdateWorld(const engine::Transform& owner) override;
    void SetWorld(const Vector3& a, const Vector3& b, float worldRadius);
    Aabb WorldBounds() const override;
    bool Penetration(const Vector3& point, float radius, Vector3& normal, float& depth) const override;

private:
    Vector3 worldA{0.f};
    Vector3 worldB{0.f};
    float worldRadius = 0.5f;
};

}  // namespace lumo
