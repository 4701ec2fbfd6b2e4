/*
 * Stores a local placement for each object and derives the world placement from the parent chain
 * on demand. Setters write local values, world setters converting through the parent first, and
 * then MarkDirty flags the cached matrix, rotation and inverse of the whole subtree. Getters
 * rebuild a flagged cache on the next read. SetParent moves an object by passing its ownership
 * from the old parent or scene to the new one, with the local values settled in between.
 */
#include "engine/core/Transform.h"

#include <cassert>

#include "engine/core/Log.h"
#include "engine/core/Scene.h"

namespace engine {

Transform::Transform() = default;
// Only the local values are copied. The caches start out dirty and the version starts at 1,
// because the copy may end up under a different parent.
Transform::Transform(const Transform& other)
    : Component(other), localPosition(other.localPosition), localRotation(other.localRotation),
      localScale(other.localScale) {}

Transform* Transform::Parent() const {
    SceneObject* p = GetSceneObject().Parent();
    return p ? &p->GetTransform() : nullptr;
}

size_t Transform::ChildCount() const { return GetSceneObject().ChildCount(); }
Transform& Transform::Child(size_t index) const { return GetSceneObject().Child(index).GetTransform(); }

Transform* Transform::Find(std::string_view path) const {
    const Transform* t = this;
    // For "a/b" the first pass finds child "a" and leaves "b"; the second finds "b", sees no slash
    // and empties the path. An empty path returns this transform itself.
    while (!path.empty()) {
        size_t slash = path.find('/');
        std::string_view part = path.substr(0, slash);
        SceneObject* c = t->GetSceneObject().FindChild(part);
        if (!c) return nullptr;
        t = &c->GetTransform();
        path = slash == std::string_view::npos ? std::string_view{} : path.substr(slash + 1);
    }
    return const_cast<Transform*>(t);
}

size_t Transform::SiblingIndex() const {
    SceneObject& o = GetSceneObject();
    if (o.parent) {
        for (size_t i = 0; i < o.parent->children.size(); ++i)
            if (o.parent->children[i].get() == &o) return i;
    } else if (o.scene) {
        return o.scene->RootIndex(o);
    }
    return 0;
}

void Transform::SetSiblingIndex(size_t index) {
    SceneObject& o = GetSceneObject();
    auto* list = o.parent ? &o.parent->children : (o.scene ? &o.scene->RootList() : nullptr);
    if (!list) return;
    size_t from = SiblingIndex();
    // The index is the position after the move. In A, B, C, D, moving A to 2 first leaves B, C, D
    // and then gives B, C, A, D. Larger values are cut to the last place.
    index = std::min(index, list->size() - 1);
    if (from == index) return;
    auto item = std::move((*list)[from]);
    list->erase(list->begin() + static_cast<std::ptrdiff_t>(from));
    list->insert(list->begin() + static_cast<std::ptrdiff_t>(index), std::move(item));
    if (o.scene) o.scene->MarkStructureChanged();
}

Transform& Transform::Root() {
    Transform* t = this;
    while (Transform* p = t->Parent()) t = p;
    return *t;
}

void Transform::SetParent(Transform* newParent, bool keepWorld) {
    SceneObject& o = GetSceneObject();
    SceneObject* target = newParent ? &newParent->GetSceneObject() : nullptr;
    // With no parent on either side the object is already at the top level, unless its scene does
    // not list it as a root; that case goes on to the ownership check below.
    if (target == o.parent && (target || !o.scene || o.scene->IsRoot(o))) return;
    // A loop would make an object own its own ancestor, and walks up the parents, such as Root,
    // would not end.
    if (target && (target == &o || target->IsDescendantOf(o))) {
        Log::Error("Cannot parent {} under its own descendant {}", o.Name(), target->Name());
        return;
    }
    // An object outside any scene may join one this way, but an object in a scene may not move
    // under a target that is in none.
    if (target && o.scene && target->scene != o.scene) {
        Log::Error("Cannot parent {} under {}: they belong to different scenes", o.Name(), target->Name());
        return;
    }
    Scene* scene = o.scene ? o.scene : (target ? target->scene : nullptr);
    // Both refusals come before detaching: a detached object nobody takes would be deleted.
    if (!target && !scene) {
        Log::Error("Cannot move {} to the top level: it is in no scene", o.Name());
        return;
    }
    if (!o.parent && !(o.scene && o.scene->IsRoot(o))) {
        Log::Error("Cannot re-parent {}: it is owned outside the scene tree", o.Name());
        return;
    }

    Vector3 lp = localPosition;
    Quaternion lr = localRotation;
    Vector3 ls = localScale;
    // Read before detaching, while the old parent still contributes to the world values.
    if (keepWorld) {
        lp = Position();
        lr = Rotation();
        ls = LossyScale();
        WorldToLocalPlacement(target ? &target->GetTransform() : nullptr, lp, lr, ls);
    }

    std::unique_ptr<SceneObject> self = o.DetachFromParent();
    if (!self) {
        Log::Error("Cannot re-parent {}: it is owned outside the scene tree", o.Name());
        return;
    }
    // The new local placement is in place before attaching: attaching may run creation hooks,
    // which must already read the final placement.
    localPosition = lp;
    localRotation = lr;
    localScale = ls;
    MarkDirty();
    if (target) target->AttachChild(std::move(self), target->children.size());
    else scene->AttachRoot(std::move(self));
    // Drops anything that was cached while attaching and raises the change version once more, now
    // that the object is in its final place.
    MarkDirty();
}

void Transform::WorldToLocalPlacement(const Transform* parent, Vector3& position, Quaternion& rotation, Vector3& scale) {
    if (!parent) return;
    // With an unrotated parent at (10, 0, 0) and scale 2, world position (14, 0, 0) becomes local
    // (2, 0, 0) and world scale 1 becomes 0.5.
    const Vector3 ps = parent->LossyScale();
    position = parent->InverseTransformPoint(position);
    rotation = glm::normalize(glm::inverse(parent->Rotation()) * rotation);
    scale = Vector3(ps.x != 0 ? scale.x / ps.x : 0, ps.y != 0 ? scale.y / ps.y : 0, ps.z != 0 ? scale.z / ps.z : 0);
}

void Transform::SetLocalPosition(const Vector3& p) { localPosition = p; MarkDirty(); }
// The matrix and the inverse rotations expect a unit quaternion, so the length is corrected on
// entry.
void Transform::SetLocalRotation(const Quaternion& q) { localRotation = glm::normalize(q); MarkDirty(); }
void Transform::SetLocalScale(const Vector3& s) { localScale = s; MarkDirty(); }

const Matrix4& Transform::LocalToWorld() const {
    if (worldDirty) {
        // Applied right to left: scale, rotate, then translate. Point (1, 0, 0) with scale 2, a 90
        // degree turn about z and position (5, 0, 0) goes to (2, 0, 0), (0, 2, 0) and finally (5,
        // 2, 0).
        Matrix4 local = glm::translate(Matrix4(1.f), localPosition) * glm::mat4_cast(localRotation) *
                        glm::scale(Matrix4(1.f), localScale);
        Transform* p = Parent();
        // The recursion climbs only as far as the nearest ancestor whose matrix is still current.
        world = p ? p->LocalToWorld() * local : local;
        worldDirty = false;
    }
    return world;
}

Vector3 Transform::Position() const {
    if (!GetSceneObjectPtr() || !Parent()) return localPosition;
    // The fourth column of the matrix holds the translation.
    return Vector3(LocalToWorld()[3]);
}

void Transform::SetPosition(const Vector3& worldPos) {
    Transform* p = GetSceneObjectPtr() ? Parent() : nullptr;
    localPosition = p ? p->InverseTransformPoint(worldPos) : worldPos;
    MarkDirty();
}

Quaternion Transform::Rotation() const {
    Transform* p = GetSceneObjectPtr() ? Parent() : nullptr;
    if (!p) return localRotation;
    if (rotationDirty) {
        worldRotation = glm::normalize(p->Rotation() * localRotation);
        rotationDirty = false;
    }
    return worldRotation;
}

void Transform::SetRotation(const Quaternion& worldRot) {
    Transform* p = GetSceneObjectPtr() ? Parent() : nullptr;
    localRotation = glm::normalize(p ? glm::inverse(p->Rotation()) * worldRot : worldRot);
    MarkDirty();
}

// Each setter converts through the parent alone, so neither depends on the other's result. The
// change version rises twice.
void Transform::SetPositionAndRotation(const Vector3& pos, const Quaternion& rot) {
    SetRotation(rot);
    SetPosition(pos);
}

Vector3 Transform::LossyScale() const {
    Transform* p = GetSceneObjectPtr() ? Parent() : nullptr;
    // Multiplied axis by axis up the chain, without regard to rotations between the levels: (2, 1,
    // 1) over (3, 1, 1) gives (6, 1, 1).
    return p ? p->LossyScale() * localScale : localScale;
}

void Transform::LookAt(const Vector3& target, const Vector3& up) {
    Vector3 d = target - Position();
    // The limit applies to the squared distance, so a target within about 1e-6 units gives no
    // usable direction and the rotation stays as it is.
    if (math::SqrMagnitude(d) < 1e-12f) return;
    SetRotation(math::LookRotation(d, up));
}

Vector3 Transform::TransformPoint(const Vector3& local) const {
    return Vector3(LocalToWorld() * Vector4(local, 1.f));
}

Vector3 Transform::InverseTransformPoint(const Vector3& worldPos) const {
    if (inverseDirty) {
        worldInverse = glm::inverse(LocalToWorld());
        inverseDirty = false;
    }
    return Vector3(worldInverse * Vector4(worldPos, 1.f));
}

void Transform::MarkDirty() {
    worldDirty = true;
    rotationDirty = true;
    inverseDirty = true;
    ++changeVersion;
    SceneObject* o = GetSceneObjectPtr();
    if (!o) return;
    // Descends even into children that are already dirty, because their change versions must rise
    // too. The cost therefore grows with the size of the subtree on each setter call.
    for (auto& c : o->children) c->transform->MarkDirty();
}

}  // namespace engine
