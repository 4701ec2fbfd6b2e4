/*
 * Passes a solid collider's world shape to the build input, as a box if it is one and otherwise as
 * triangles built in temporary lists.
 */
#include "engine/nav/NavColliderGeometry.h"

#include <vector>

#include "engine/physics/Collider.h"

namespace engine {

bool AppendColliderGeometry(const Component& component, NavBuildInput& input, int area) {
    const auto* collider = dynamic_cast<const Collider*>(&component);
    if (!collider) return false;
    // True with nothing added: claiming the trigger keeps later collectors from adding it.
    if (collider->isTrigger) return true;
    ColliderWorldShape shape = collider->WorldShape();
    if (shape.kind == ColliderWorldShape::Kind::BOX) {
        input.AddBox(shape.center, shape.halfExtents, shape.rotation, area);
        return true;
    }
    std::vector<Vector3> vertices;
    std::vector<int> indices;
    shape.AppendTriangles(vertices, indices);
    input.AddTriangles(vertices, indices, area);
    return true;
}

}  // namespace engine
