/*
 * Casts a camera ray through the touch and moves the object to where it meets the plane.
 */
#include "game/race/DragInput.h"

#include "engine/render/Camera.h"

engine::Vector3 DragInput::PointOnPlane(const engine::Ray& ray, const Plane& plane) {
    const float denom = glm::dot(plane.normal, ray.direction);
    if (std::fabs(denom) < 1e-6f) return engine::Vector3(0.f);
    // From (0, 10, 0) straight down to the ground, -10 / -1 gives 10; straight up gives -10,
    // behind the origin.
    const float distance = glm::dot(plane.normal, plane.point - ray.origin) / denom;
    return distance >= 0.f ? ray.GetPoint(distance) : engine::Vector3(0.f);
}

void DragInput::Place(engine::Vector3 screenPosition) {
    engine::Transform* t = toMove.Get();
    const engine::Camera* camera = engine::Camera::MainIn(GetScene());
    if (!t || !camera) return;
    t->SetPosition(PointOnPlane(camera->ScreenPointToRay(screenPosition), p));
}
