/*
 * Translates the engine's sphere query into the plain hit records that the ropes read, using a
 * fixed buffer on the stack.
 */
#include "Rope/PhysicsOverlap.h"

#include <algorithm>
#include <array>
#include <span>

#include "engine/core/SceneObject.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/Physics.h"

namespace Rope {

int PhysicsOverlapQuery(const Vector3& center, float radius, OverlapHit* out, int capacity) {
    std::array<engine::Collider*, Rope::COLLIDER_BUFFER_SIZE> found{};
    // Limits the search to the smaller of the caller's capacity and the local buffer, so neither
    // array is overrun.
    const int room = std::min(capacity, static_cast<int>(found.size()));
    if (!out || room <= 0) return 0;
    const int count =
        engine::Physics::QuerySphere(center, radius, std::span<engine::Collider*>(found.data(), static_cast<size_t>(room)));
    for (int i = 0; i < count; ++i) {
        engine::Collider* c = found[static_cast<size_t>(i)];
        const auto* box = c->GetSceneObject().Find<engine::BoxCollider>();
        OverlapHit& hit = out[i];
        // Clears what an earlier query left in the caller's reused buffer, so a hit without a box
        // carries no old box data.
        hit = OverlapHit{};
        // The box's id is preferred, so several colliders on one object can report the same id.
        hit.instanceId = box ? box->Id() : c->Id();
        hit.isBox = box != nullptr;
        if (box) {
            hit.center = box->center;
            hit.size = box->size;
            hit.worldToLocal = box->GetTransform().WorldToLocal();
        }
    }
    return count;
}

void UsePhysicsOverlap() { ::Rope::Rope::SetDefaultOverlapQuery(&PhysicsOverlapQuery); }

}  // namespace Rope
