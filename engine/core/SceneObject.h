#pragma once
// A scene object: a name, an own active flag, a layer, a transform and an ordered list of
// components it owns, plus the children it owns. An object lives either in a scene (and gets
// its components' hooks called) or outside any scene (a template, or a copy being assembled).
#include <memory>
#include <string>
#include <typeinfo>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/ComponentCast.h"

namespace engine {

class Transform;
class Scene;

class SceneObject : public Object {
public:
    /// Owned objects in order (children, a scene's top level), from the recycled blocks.
    using ObjectList = std::vector<std::unique_ptr<SceneObject>, BlockAllocated<std::unique_ptr<SceneObject>>>;

    explicit SceneObject(std::string name = "Object");
    SceneObject(const SceneObject&) = delete;
    SceneObject& operator=(const SceneObject&) = delete;
    ~SceneObject() override;

    const std::string& Name() const { return name; }
    void SetName(std::string value) { name = std::move(value); }

    int Layer() const { return layer; }
    void SetLayer(int value) { layer = value; }

    bool IsSelfActive() const { return activeSelf; }
    /// Active itself and all its parents, and not being destroyed.
    bool IsActiveInScene() const { return activeInHierarchy; }
    void SetActive(bool value);

    Transform& GetTransform() const { return *transform; }
    Scene* GetScene() const { return scene; }
    SceneObject* Parent() const { return parent; }
    size_t ChildCount() const { return children.size(); }
    SceneObject& Child(size_t index) const { return *children[index]; }
    /// First direct child with this name, or null.
    SceneObject* FindChild(std::string_view childName) const;
    bool IsBeingDestroyed() const { return pendingDestroy; }
    /// Takes `child` as the last child, keeping its local placement (building trees).
    SceneObject* AdoptChild(std::unique_ptr<SceneObject> child);
    bool IsDescendantOf(const SceneObject& other) const;

    /// Constructs a T on this object. Inside a running scene and on an active object its
    /// OnCreate and OnEnabled run before this returns.
    template <class T, class... Args>
    T* AddComponent(Args&&... args) {
        auto c = std::make_unique<T>(std::forward<Args>(args)...);
        T* raw = c.get();
        Attach(std::move(c), typeid(T));
        return raw;
    }
    /// Takes a component built elsewhere (template copies). Same hooks as AddComponent.
    Component* AddComponent(std::unique_ptr<Component> component);

    size_t ComponentCount() const { return components.size(); }
    Component& ComponentAt(size_t index) const { return *components[index]; }

    template <class T> T* Find() const {
        for (auto& c : components)
            if (T* t = detail::ComponentCast<T>::From(c.get()); t && !c->pendingDestroy) return t;
        return nullptr;
    }
    template <class T> void FindAll(std::vector<T*>& out) const {
        for (auto& c : components)
            if (T* t = detail::ComponentCast<T>::From(c.get()); t && !c->pendingDestroy) out.push_back(t);
    }
    /// This object first, then its descendants depth first; only active objects unless asked.
    template <class T> T* FindInDescendants(bool includeInactive = false) const {
        if (!includeInactive && !IsActiveInScene()) return nullptr;
        if (T* t = Find<T>()) return t;
        for (auto& child : children)
            if (T* t = child->FindInDescendants<T>(includeInactive)) return t;
        return nullptr;
    }
    template <class T> void FindAllInDescendants(std::vector<T*>& out, bool includeInactive = false) const {
        if (!includeInactive && !IsActiveInScene()) return;
        FindAll<T>(out);
        for (auto& child : children) child->FindAllInDescendants<T>(out, includeInactive);
    }
    /// This object first, then its parents; only active objects unless asked.
    template <class T> T* FindInAncestors(bool includeInactive = false) const {
        for (const SceneObject* o = this; o; o = o->parent) {
            if (!includeInactive && !o->IsActiveInScene()) continue;
            if (T* t = o->Find<T>()) return t;
        }
        return nullptr;
    }

    /// Deferred destruction of an object (with its children) or of one component: detached
    /// from its parent at once, callbacks stop at once, OnDisabled / OnDestroyed and the actual
    /// deletion happen at the end of the frame. Objects outside a scene are deleted at once.
    static void Destroy(SceneObject* object);
    static void Destroy(Component* component);

private:
    friend class Transform;
    friend class Scene;
    friend class Component;
    void Attach(std::unique_ptr<Component> c, const std::type_info& info);
    void RefreshActiveInHierarchy(std::vector<Component*>& activated, std::vector<Component*>& deactivated);
    static void DisableDeactivated(Scene& scene, const std::vector<Component*>& deactivated);
    void SetSceneRecursive(Scene* s);
    std::unique_ptr<SceneObject> DetachFromParent();
    void AttachChild(std::unique_ptr<SceneObject> child, size_t index);

    std::string name;
    int layer = 0;
    bool activeSelf = true;
    bool activeInHierarchy = false;  // false until the object is placed in a scene
    bool pendingDestroy = false;
    Scene* scene = nullptr;
    SceneObject* parent = nullptr;
    Transform* transform = nullptr;  // owned, first entry of components
    // From the recycled blocks, like the objects themselves: a sound object made per click
    // then takes nothing from the C++ allocator.
    std::vector<std::unique_ptr<Component>, BlockAllocated<std::unique_ptr<Component>>> components;
    ObjectList children;
};

// The component look-ups forward to the component's object; a detached component finds nothing.
template <class T> T* Component::Find() const {
    return object ? object->Find<T>() : nullptr;
}
template <class T> T* Component::FindInDescendants(bool includeInactive) const {
    return object ? object->FindInDescendants<T>(includeInactive) : nullptr;
}
template <class T> T* Component::FindInAncestors(bool includeInactive) const {
    return object ? object->FindInAncestors<T>(includeInactive) : nullptr;
}
template <class T> void Component::FindAllInDescendants(std::vector<T*>& out, bool includeInactive) const {
    if (object) object->FindAllInDescendants<T>(out, includeInactive);
}

// Inline: the frame asks these of every live component for every hook, and the physics of every
// collider every step.
inline Transform& Component::GetTransform() const { return object->GetTransform(); }
inline Scene* Component::GetScene() const { return object ? object->GetScene() : nullptr; }
inline bool Component::IsEnabledInScene() const {
    return enabled && !pendingDestroy && object && object->GetScene() && object->IsActiveInScene();
}

}  // namespace engine
