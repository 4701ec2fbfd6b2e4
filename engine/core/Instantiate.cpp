/*
 * Copies an object tree in two passes, then places it in a scene. CopyTree builds the new objects
 * recursively and records each original-to-copy pair in a CloneMap. CloneDetached remaps
 * references only once that map is complete, because a component may refer to a part of the tree
 * that is copied later. Instantiate sets placement and active state on the still detached root and
 * hands it to the scene last.
 */
#include "engine/core/Instantiate.h"

#include "engine/core/Log.h"
#include "engine/core/TypeRegistry.h"

namespace engine {

namespace {
std::unique_ptr<SceneObject> CopyTree(const SceneObject& src, CloneMap& map) {
    auto dst = std::make_unique<SceneObject>(src.Name());
    dst->SetLayer(src.Layer());
    dst->SetActive(src.IsSelfActive());
    const Transform& st = src.GetTransform();
    Transform& dt = dst->GetTransform();
    dt.SetLocalPosition(st.LocalPosition());
    dt.SetLocalRotation(st.LocalRotation());
    dt.SetLocalScale(st.LocalScale());
    map.map[const_cast<SceneObject*>(&src)] = dst.get();
    map.map[const_cast<Transform*>(&st)] = &dt;
    // Slot 0 is never cloned: the new object already has its Transform, whose local values were
    // copied above. A component skipped below gets no map entry, so references to it keep pointing
    // at the original.
    for (size_t i = 1; i < src.ComponentCount(); ++i) {
        const Component& c = src.ComponentAt(i);
        if (c.IsBeingDestroyed()) continue;
        const ComponentType* type = c.Type();
        if (!type || !type->clone) {
            Log::Error("Cannot copy component {} of {}: its type is not registered as copyable", c.TypeName(), src.Name());
            continue;
        }
        std::unique_ptr<Component> copy = type->clone(c);
        // Recorded before the move below, which leaves `copy` null.
        map.map[const_cast<Component*>(&c)] = copy.get();
        dst->AddComponent(std::move(copy));
    }
    for (size_t i = 0; i < src.ChildCount(); ++i) {
        const SceneObject& child = src.Child(i);
        if (child.IsBeingDestroyed()) continue;
        dst->AdoptChild(CopyTree(child, map));
    }
    return dst;
}
}  // namespace

std::unique_ptr<SceneObject> CloneDetached(const SceneObject& original, CloneMap* mapOut) {
    CloneMap local;
    CloneMap& map = mapOut ? *mapOut : local;
    std::unique_ptr<SceneObject> copy = CopyTree(original, map);
    for (auto& [from, to] : map.map) {
        auto* comp = dynamic_cast<Component*>(to);
        if (!comp) continue;
        if (const ComponentType* t = comp->Type(); t && t->remapRefs) t->remapRefs(*comp, map);
    }
    return copy;
}

SceneObject* Instantiate(const SceneObject& original, const InstantiateParams& params, CloneMap* mapOut) {
    // A given parent decides the scene; the current one is not a fallback when that parent has
    // none.
    Scene* scene = params.parent ? params.parent->GetScene() : Scene::Current();
    if (!scene) {
        Log::Error("Cannot instantiate {}: no scene is running", original.Name());
        return nullptr;
    }
    std::unique_ptr<SceneObject> copy = CloneDetached(original, mapOut);
    Transform& t = copy->GetTransform();
    // The placement options apply in this order, so a later one overwrites position and rotation
    // from an earlier one. Only keepWorld changes the scale.
    if (params.keepWorld) {
        const Transform& o = original.GetTransform();
        Vector3 p = o.Position();
        Quaternion r = o.Rotation();
        Vector3 s = o.LossyScale();
        Transform::WorldToLocalPlacement(params.parent, p, r, s);
        t.SetLocalPosition(p);
        t.SetLocalRotation(r);
        t.SetLocalScale(s);
    }
    if (params.setLocalPlacement) {
        t.SetLocalPosition(params.localPosition);
        t.SetLocalRotation(params.localRotation);
    }
    if (params.setWorldPlacement) {
        Transform* p = params.parent;
        t.SetLocalPosition(p ? p->InverseTransformPoint(params.position) : params.position);
        // World rotation is parent times local, hence the inverse on the left: a parent at 30
        // degrees and a wanted 90 about the same axis give 60 locally.
        t.SetLocalRotation(p ? glm::inverse(p->Rotation()) * params.rotation : params.rotation);
    }
    if (params.active >= 0) copy->SetActive(params.active != 0);
    return scene->Adopt(std::move(copy), params.parent);
}

SceneObject* Instantiate(const SceneObject& original, const Vector3& position, const Quaternion& rotation,
                         Transform* parent) {
    InstantiateParams p;
    p.parent = parent;
    p.setWorldPlacement = true;
    p.position = position;
    p.rotation = rotation;
    return Instantiate(original, p);
}

}  // namespace engine
