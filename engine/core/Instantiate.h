#pragma once
// Copies of object trees: templates and live objects alike. The copy gets new objects and
// components (copied field by field), and every reference that pointed inside the original tree
// is re-targeted to the matching part of the copy; references to anything outside stay as they
// were. The copy is assembled outside the scene and placed in one go, so the creation hooks of
// its components run once the whole tree (references included) is in place.
#include <memory>
#include <unordered_map>

#include "engine/core/Math.h"
#include "engine/core/Reflect.h"
#include "engine/core/Scene.h"
#include "engine/core/Transform.h"

namespace engine {

/// Original -> copy, for objects, transforms and components.
class CloneMap : public RefRemapper {
public:
    Object* Map(Object* original) const override {
        auto it = map.find(original);
        return it == map.end() ? original : it->second;
    }
    template <class T> T* Find(const T* original) const {
        auto it = map.find(const_cast<T*>(original));
        return it == map.end() ? nullptr : static_cast<T*>(it->second);
    }
    std::unordered_map<Object*, Object*> map;
};

/// A detached copy of `original` and its descendants (local placement kept; no hook runs).
std::unique_ptr<SceneObject> CloneDetached(const SceneObject& original, CloneMap* map = nullptr);

struct InstantiateParams {
    Transform* parent = nullptr;       // null: the current scene's top level
    bool keepWorld = false;            // keep the original's world placement instead of its local one
    bool setLocalPlacement = false;    // use localPosition/localRotation below
    Vector3 localPosition{0.f};
    Quaternion localRotation{1.f, 0.f, 0.f, 0.f};
    bool setWorldPlacement = false;    // use position/rotation below (world)
    Vector3 position{0.f};
    Quaternion rotation{1.f, 0.f, 0.f, 0.f};
    int active = -1;                   // -1: as the original; 0 / 1: inactive / active
};

/// Copies `original` into the scene of `params.parent` (or the current scene). Null, with an
/// error logged, when there is no scene to put it in.
SceneObject* Instantiate(const SceneObject& original, const InstantiateParams& params, CloneMap* map = nullptr);
inline SceneObject* Instantiate(const SceneObject& original, Transform* parent = nullptr) {
    InstantiateParams p;
    p.parent = parent;
    return Instantiate(original, p);
}
/// World placement given.
SceneObject* Instantiate(const SceneObject& original, const Vector3& position, const Quaternion& rotation,
                         Transform* parent = nullptr);

/// Copies the object of `original` and returns the copy's matching component.
template <class T>
T* Instantiate(const T& original, const InstantiateParams& params) {
    CloneMap map;
    if (!Instantiate(original.GetSceneObject(), params, &map)) return nullptr;
    return map.Find(&original);
}

}  // namespace engine
