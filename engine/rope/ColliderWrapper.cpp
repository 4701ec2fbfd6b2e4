/*
 * Gives rope particles something to hit or be pinned to, choosing the solid on each request from a
 * handed-over shape, the built-in fields or the object's physics collider. Enabling a wrapper
 * looks up its body and collider and puts it on one list shared by all scenes, which CollectSolids
 * filters by scene. A solid's world form is only as fresh as the last UpdateWorldShape, so that
 * call has to come before bounds or push-out are asked for.
 */
#include "engine/rope/ColliderWrapper.h"

#include <algorithm>

#include "engine/core/Scene.h"
#include "engine/core/Transform.h"
#include "engine/core/SceneObject.h"
#include "engine/physics/Collider.h"
#include "engine/rope/RigidBodyWrapper.h"
#include "engine/rope/physics/PhysicsColliderShape.h"

namespace lumo {

namespace {
// Every enabled wrapper of every scene; a wrapper removes itself when disabled or destroyed.
std::vector<ColliderWrapper*>& Registry() {
    static std::vector<ColliderWrapper*> all;
    return all;
}
}  // namespace

// The body, the physics shape and the registered flag keep their defaults, so the copy binds and
// joins the list through its own OnEnabled.
ColliderWrapper::ColliderWrapper(const ColliderWrapper& other)
    : engine::Component(other), shape(other.shape), center(other.center), size(other.size),
      radius(other.radius), height(other.height), axis(other.axis), filter(other.filter),
      usePhysicsCollider(other.usePhysicsCollider), custom(other.custom ? other.custom->Clone() : nullptr) {}

ColliderWrapper::~ColliderWrapper() {
    if (registered) std::erase(Registry(), this);
}

void ColliderWrapper::SetShape(std::unique_ptr<ColliderShape> s) { custom = std::move(s); }

ColliderShape* ColliderWrapper::Shape() {
    if (custom) return custom.get();
    switch (shape) {
        case ShapeKind::BOX:
            // Fields are copied in on every call, so an edited centre or size takes effect at the
            // next UpdateWorldShape.
            box.center = center;
            box.size = size;
            return &box;
        case ShapeKind::SPHERE:
            sphere.center = center;
            sphere.radius = radius;
            return &sphere;
        case ShapeKind::CAPSULE:
            capsule.center = center;
            capsule.radius = radius;
            capsule.height = height;
            capsule.axis = axis;
            return &capsule;
        case ShapeKind::NONE:
            break;
    }
    return usePhysicsCollider ? physicsShape.get() : nullptr;
}

engine::Collider* ColliderWrapper::BoundCollider() const {
    // The cast holds because BindPhysicsCollider alone fills physicsShape.
    return physicsShape ? static_cast<const PhysicsColliderShape&>(*physicsShape).Collider() : nullptr;
}

void ColliderWrapper::BindPhysicsCollider() {
    engine::Collider* c = GetSceneObjectPtr() ? GetSceneObject().Find<engine::Collider>() : nullptr;
    if (!c) {
        physicsShape.reset();
    } else if (c != BoundCollider()) {
        physicsShape = std::make_unique<PhysicsColliderShape>(c);
    }
}

void ColliderWrapper::UpdateWorldShape() {
    if (ColliderShape* s = Shape(); s && GetSceneObjectPtr()) s->UpdateWorld(GetTransform());
}

void ColliderWrapper::RefreshBody() {
    body = GetSceneObjectPtr() ? GetSceneObject().FindInAncestors<RigidBodyWrapper>(true) : nullptr;
    BindPhysicsCollider();
}

void ColliderWrapper::CollectSolids(const engine::Scene* scene, std::vector<ColliderWrapper*>& out) {
    for (ColliderWrapper* w : Registry())
        if (w->GetScene() == scene && w->Shape() && w->IsEnabledInScene()) out.push_back(w);
}

void ColliderWrapper::OnEnabled() {
    RefreshBody();
    // Without the flag a second enable would list the wrapper twice, and CollectSolids would
    // return its solid twice.
    if (!registered) {
        Registry().push_back(this);
        registered = true;
    }
}

void ColliderWrapper::OnDisabled() {
    if (registered) {
        std::erase(Registry(), this);
        registered = false;
    }
}

}  // namespace lumo
