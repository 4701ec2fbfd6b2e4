#pragma once
// Keeps one pooled copy of a template as its own child: spawned at creation and each time the
// spawner's object is handed out of a pool, given back when the spawner cleans up. PrefabSpawner
// is the form for plain templates (held by their transform).
#include <vector>

#include "Toolkit/Pooling/PooledObjectListener.h"
#include "Toolkit/Pooling/PoolsManager.h"
#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Transform.h"

namespace ORV::UvelToolkit::Pooling {

class PrefabSpawner;

template <class T>
class GenericPrefabSpawner : public engine::Component, public PooledObjectListener {
public:
    engine::Ref<T> prefab;  // the template; nothing is spawned while it is empty

    template <class V> void Visit(V& v) {
        v("prefab", prefab);
        // Listed so that a copied spawner points at its own copied child, not at the original's.
        v("instance", instance);
    }

    /// Cleans up, then hands out a copy of `prefab` under this object at local zero placement and
    /// unit scale, activates it and calls OnSpawned.
    void Spawn();
    /// Authoring aid: spawns the PrefabSpawner on `root` if it has one, then does the same for
    /// every PrefabSpawner among root's active descendants.
    static void RecursiveSpawn(engine::SceneObject& root);
    void RecursiveSpawn() { RecursiveSpawn(GetSceneObject()); }

    /// The copy currently spawned, or null.
    T* CurrentInstance() const { return instance.Get(); }

    void OnRelease() override { Clean(); }
    void OnReset() override { Spawn(); }

protected:
    void OnCreate() override { Spawn(); }
    /// Called after each spawn.
    virtual void OnSpawned() {}
    /// Gives back the spawned copy if it is still this object's child (a copy that was moved
    /// elsewhere is left alone), then every child of this object.
    void Clean();

    engine::Ref<T> instance;
};

class PrefabSpawner final : public GenericPrefabSpawner<engine::Transform> {};

template <class T>
void GenericPrefabSpawner<T>::Spawn() {
    if (!prefab) return;
    Clean();
    T* spawned = PoolsManager::InstantiatePrefab(prefab.Get(), &GetTransform(), engine::Vector3(0.f),
                                                 engine::Quaternion(1.f, 0.f, 0.f, 0.f), false);
    instance = spawned;
    if (!spawned) return;
    engine::Transform& t = spawned->GetTransform();
    t.SetLocalPosition(engine::Vector3(0.f));
    t.SetLocalRotation(engine::Quaternion(1.f, 0.f, 0.f, 0.f));
    t.SetLocalScale(engine::Vector3(1.f));
    spawned->GetSceneObject().SetActive(true);
    OnSpawned();
}

template <class T>
void GenericPrefabSpawner<T>::Clean() {
    if (T* current = instance.Get(); current && current->GetTransform().Parent() == &GetTransform()) {
        PoolsManager::ReleaseObject(&current->GetSceneObject());
        instance = nullptr;
    }
    // From the last child down: every release takes the child away (parked or destroyed), and an
    // index walk stays in bounds whatever a release's hooks do to the list.
    engine::SceneObject& self = GetSceneObject();
    for (std::size_t i = self.ChildCount(); i-- > 0;)
        if (i < self.ChildCount()) PoolsManager::ReleaseObject(&self.Child(i));
}

template <class T>
void GenericPrefabSpawner<T>::RecursiveSpawn(engine::SceneObject& root) {
    if (PrefabSpawner* own = root.Find<PrefabSpawner>()) own->Spawn();
    std::vector<PrefabSpawner*> found;
    root.FindAllInDescendants<PrefabSpawner>(found, false);
    // Held weakly: spawning releases children, which may destroy spawners met later.
    std::vector<engine::Ref<PrefabSpawner>> spawners;
    for (PrefabSpawner* s : found)
        if (&s->GetSceneObject() != &root) spawners.emplace_back(s);
    for (auto& s : spawners)
        if (PrefabSpawner* spawner = s.Get()) RecursiveSpawn(spawner->GetSceneObject());
}

}  // namespace ORV::UvelToolkit::Pooling
