/*
 * Forwards sphere and ray queries to the current scene's PhysicsWorld, and does the plane
 * intersection and the collider collection itself. The forwarded queries see the state of the last
 * sync, while collection walks the scene objects directly and needs no world.
 */
#include "engine/physics/Physics.h"

#include <cmath>

#include "engine/core/SceneObject.h"
#include "engine/core/TypeRegistry.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/CapsuleCollider.h"
#include "engine/physics/Collider.h"
#include "engine/physics/RigidBody.h"
#include "engine/physics/SphereCollider.h"

namespace engine {

int Physics::QuerySphere(const Vector3& center, float radius, std::span<Collider*> buffer, std::uint32_t layerMask,
                         bool includeTriggers) {
    PhysicsWorld* w = PhysicsWorld::Current();
    return w ? w->QuerySphere(center, radius, buffer, layerMask, includeTriggers) : 0;
}

std::optional<Vector3> Physics::RaycastPlane(const Vector3& origin, const Vector3& direction, float planeY) {
    if (!std::isfinite(origin.x) || !std::isfinite(origin.y) || !std::isfinite(origin.z) || !std::isfinite(planeY))
        return std::nullopt;
    float len = glm::length(direction);
    // Written as a negated comparison so that a NaN length is rejected too.
    if (!(len > 1e-9f) || !std::isfinite(len)) return std::nullopt;
    Vector3 d = direction / len;
    if (std::fabs(d.y) < 1e-6f) return std::nullopt;
    // With d of unit length, t is a distance: from y = 10 straight down to plane 0 it is (0 - 10)
    // / -1 = 10. A negative t lies behind the origin.
    float t = (planeY - origin.y) / d.y;
    if (t < 0.f) return std::nullopt;
    Vector3 hit = origin + d * t;
    // Removes rounding error, so callers get exactly planeY.
    hit.y = planeY;
    return hit;
}

std::optional<RayHit> Physics::Raycast(const Vector3& origin, const Vector3& direction, float maxDistance,
                                       std::uint32_t layerMask) {
    PhysicsWorld* w = PhysicsWorld::Current();
    return w ? w->Raycast(origin, direction, maxDistance, layerMask) : std::nullopt;
}

void Physics::CollectColliders(const SceneObject& root, std::vector<Collider*>& out, std::uint32_t layerMask,
                               bool includeInactive) {
    // Ends the walk for the whole subtree, not just this object.
    if (!includeInactive && !root.IsActiveInScene()) return;
    int layer = root.Layer();
    // The range test comes first because shifting a 32-bit mask by 32 or more is undefined. A
    // layer mismatch skips only this object's colliders; its children are still visited.
    if (layer >= 0 && layer < Layers::MAX_LAYERS && ((layerMask >> layer) & 1u)) {
        for (size_t i = 1; i < root.ComponentCount(); ++i) {
            auto* c = dynamic_cast<Collider*>(&root.ComponentAt(i));
            // Components being destroyed are left out even with includeInactive, so the caller
            // does not keep a pointer about to dangle.
            if (!c || c->IsBeingDestroyed()) continue;
            if (!includeInactive && !c->IsEnabled()) continue;
            out.push_back(c);
        }
    }
    for (size_t i = 0; i < root.ChildCount(); ++i) CollectColliders(root.Child(i), out, layerMask, includeInactive);
}

void RegisterPhysicsTypes() {
    TypeRegistry& r = TypeRegistry::Instance();
    r.Register<RigidBody>("RigidBody");
    r.Register<BoxCollider>("BoxCollider");
    r.Register<SphereCollider>("SphereCollider");
    r.Register<CapsuleCollider>("CapsuleCollider");
}

}  // namespace engine
