#pragma once
// Static entry points of the physics layer: queries against the current scene's world, the
// collection of collider geometry for other systems, and type registration.
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "engine/core/Layers.h"
#include "engine/core/Math.h"
#include "engine/physics/PhysicsWorld.h"

namespace engine {

class Collider;
class SceneObject;

class Physics {
public:
    /// Colliders whose solid shape meets the sphere (3D, y included), on the layers of
    /// `layerMask`, in the world of Scene::Current(). Fills at most buffer.size() entries and
    /// returns how many; 0 without a world. Allocates nothing.
    static int QuerySphere(const Vector3& center, float radius, std::span<Collider*> buffer,
                           std::uint32_t layerMask = Layers::ALL, bool includeTriggers = true);

    /// Where the ray from `origin` along `direction` crosses the horizontal plane y = planeY;
    /// empty when the ray runs parallel to the plane or points away from it. `direction` need
    /// not be normalised.
    static std::optional<Vector3> RaycastPlane(const Vector3& origin, const Vector3& direction, float planeY);

    /// Closest solid collider hit by a horizontal ray in the current scene's 2D world.
    static std::optional<RayHit> Raycast(const Vector3& origin, const Vector3& direction, float maxDistance,
                                         std::uint32_t layerMask = Layers::ALL);

    /// Appends the colliders of `root`'s subtree (root included) on the layers of `layerMask`,
    /// in scene order; only active, enabled ones unless `includeInactive`. Their world shapes
    /// (Collider::WorldShape) are computed from the transforms, so this works before any step
    /// and without a physics world.
    static void CollectColliders(const SceneObject& root, std::vector<Collider*>& out,
                                 std::uint32_t layerMask = Layers::ALL, bool includeInactive = false);
};

/// Registers RigidBody, BoxCollider, SphereCollider and CapsuleCollider with the type registry.
void RegisterPhysicsTypes();

}  // namespace engine
