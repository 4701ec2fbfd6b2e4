#pragma once
// The pool service: objects that come and go during play (effects, pop-ups) are parked in a pool
// instead of being destroyed, and handed out again.
//
// A template takes part by carrying a PooledObject. The static operations work whether or not a
// manager exists and whatever the template is: without a PooledObject (or without a manager, or
// outside play) they fall back to plain creation and destruction, so callers never need to know
// which kind of template they hold.
//
// One pool per template, keyed by the template's scene-object instance id (unique for the run,
// never stored). A copy is either handed out (used, under the caller's parent, listed in
// `usedObjets`) or parked (not used, inactive, under `poolsContainer`, queued in `freeObjects`
// oldest release first). Reuse takes the oldest parked copy in constant time; once the pool's
// lists have reached their working size, its own bookkeeping allocates nothing.
//
// A copy destroyed directly while it belongs to a pool is warned about (PooledObject) and then
// skipped by its pool the next time the pool meets it.
#include <cstdint>
#include <memory>
#include <type_traits>
#include <unordered_map>
#include <vector>

#include "Toolkit/Pooling/PooledObject.h"
#include "Toolkit/UniqueInstance.h"
#include "engine/core/Instantiate.h"
#include "engine/core/Math.h"
#include "engine/core/Routine.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Transform.h"

namespace ORV::UvelToolkit::Pooling {

/// First-in first-out list of parked copies: a ring buffer that grows by doubling and never
/// shrinks, so parking and reuse allocate nothing once it has reached its working size.
class FreeObjectQueue {
public:
    std::size_t Count() const { return count; }
    bool Empty() const { return count == 0; }
    /// i-th oldest entry.
    const engine::Ref<PooledObject>& At(std::size_t i) const { return items[(head + i) % items.size()]; }
    void PushBack(const engine::Ref<PooledObject>& item);
    engine::Ref<PooledObject> PopFront();
    /// Room for `n` entries without growing (the pool calls it as it makes each copy, so that
    /// parking every copy it ever made never allocates in the frame that parks them).
    void Reserve(std::size_t n);
    void Clear();

private:
    std::vector<engine::Ref<PooledObject>> items;
    std::size_t head = 0;
    std::size_t count = 0;
};

class PoolsManager : public UniqueInstance<PoolsManager> {
public:
    /// A template to fill when the manager is created.
    struct PreloadPrefab {
        engine::Ref<PooledObject> prefab;  // the template's PooledObject
        std::int32_t preloadCount = 0;     // copies to create at start

        template <class V> void Visit(V& v) {
            v("prefab", prefab);
            v("preloadCount", preloadCount);
        }
    };

    struct Pool {
        std::int32_t id = -1;
        engine::Ref<PooledObject> prefab;               // the template
        FreeObjectQueue freeObjects;                    // parked copies, oldest release first
        std::vector<engine::Ref<PooledObject>> usedObjets;  // handed-out copies (unordered)
        std::int32_t totalObjectsCount = 0;  // copies created since the last clearing; names the next copy
    };

    // Set in the scene.
    engine::Ref<engine::Transform> poolsContainer;  // parent of every parked copy (null: top level)
    std::vector<PreloadPrefab> preloadPrefabs;

    PoolsManager() = default;
    /// Copies the scene's settings only; a copy starts with no pools.
    PoolsManager(const PoolsManager& other);
    ~PoolsManager() override;

    template <class V> void Visit(V& v) {
        v("poolsContainer", poolsContainer);
        v("preloadPrefabs", preloadPrefabs);
    }

    // ---- static operations, usable whether or not a manager exists ------------------------

    /// A copy of the template that `prefab` belongs to, under `parent` (null: the scene's top
    /// level) at the given local position and rotation, active as `startActive` says; returns
    /// the copy's T. Reuses a parked copy when the template is pooled and a manager is
    /// registered. Null, with an error logged, when there is no template or nowhere to put it.
    template <class T>
    static T* InstantiatePrefab(const T* prefab, engine::Transform* parent,
                                const engine::Vector3& position = engine::Vector3(0.f),
                                const engine::Quaternion& rotation = engine::Quaternion(1.f, 0.f, 0.f, 0.f),
                                bool startActive = true);
    template <class T>
    static T* InstantiatePrefab(const engine::Ref<T>& prefab, engine::Transform* parent,
                                const engine::Vector3& position = engine::Vector3(0.f),
                                const engine::Quaternion& rotation = engine::Quaternion(1.f, 0.f, 0.f, 0.f),
                                bool startActive = true) {
        return InstantiatePrefab(prefab.Get(), parent, position, rotation, startActive);
    }

    /// Parks `obj` when a manager is registered and `obj` belongs to a pool; destroys its object
    /// otherwise.
    static void ReleasePooledObject(PooledObject* obj);
    /// Parks `obj` when it carries a living PooledObject that belongs to a pool and a manager is
    /// registered; destroys it otherwise (at the end of the frame while playing).
    static void ReleaseObject(engine::SceneObject* obj);
    /// A timed routine for the caller to start: waits `delay` seconds of game time, then
    /// ReleaseObject(obj). Nothing happens if `obj` is gone by then.
    static engine::Routine DelayReleaseObject(engine::Ref<engine::SceneObject> obj, float delay);
    /// Releases every handed-out PooledObject on `parent` and its descendants, inactive ones
    /// included; parked ones are left alone.
    static void ReleaseAllPooledChildren(engine::Transform* parent);

    // ---- instance operations ---------------------------------------------------------------

    /// Authoring aid: rewrites `preloadPrefabs` with one entry per pool (its template and the
    /// number of copies this run created), in pool creation order.
    void SaveCurrentToPreloading();

    /// The pool of a template, or null before the template was first requested.
    const Pool* FindPool(const PooledObject& prefab) const;
    std::size_t PoolCount() const { return poolList.size(); }

protected:
    /// Creates the preloaded copies, parked, in list order.
    void AwakeInstance() override;
    void OnQuit() override { Clear(); }
    void OnDestroyed() override { Clear(); }

private:
    static engine::SceneObject* InstantiateObject(const engine::SceneObject& prefab, engine::Transform* parent,
                                                  const engine::Vector3& position, const engine::Quaternion& rotation,
                                                  bool startActive, engine::CloneMap* map);
    static void ReportMissingPrefab();

    static std::int32_t GetPrefabPoolId(const PooledObject& prefab);
    static std::int32_t GetPoolId(const PooledObject& obj) { return obj.PoolId(); }
    Pool& GetPoolFromPrefab(PooledObject& prefab);
    Pool* PoolById(std::int32_t id);
    PooledObject* GetObjectFromPrefab(PooledObject& prefab, engine::Transform* parent, const engine::Vector3& position,
                                      const engine::Quaternion& rotation, bool startActive);
    PooledObject* InstantiateObjectForPool(Pool& pool, PooledObject& prefab, engine::Transform* parent,
                                           const engine::Vector3& position, const engine::Quaternion& rotation,
                                           bool startActive);
    void GrowPool(Pool& pool, PooledObject& prefab, std::int32_t num);
    void ReleaseObject(PooledObject& obj);
    void AddUsed(Pool& pool, PooledObject& obj);
    void RemoveUsed(Pool& pool, PooledObject& obj);
    void Clear();

    std::vector<std::unique_ptr<Pool>> poolList;            // owns the pools, in creation order
    std::unordered_map<std::int32_t, Pool*> pools;          // pool id -> pool
};

template <class T>
T* PoolsManager::InstantiatePrefab(const T* prefab, engine::Transform* parent, const engine::Vector3& position,
                                   const engine::Quaternion& rotation, bool startActive) {
    static_assert(std::is_base_of_v<engine::Component, T>, "templates are handed around by one of their components");
    if (!prefab) {
        ReportMissingPrefab();
        return nullptr;
    }
    engine::CloneMap map;
    engine::SceneObject* copy = InstantiateObject(prefab->GetSceneObject(), parent, position, rotation, startActive, &map);
    if (!copy) return nullptr;
    if (T* same = map.Find(prefab)) return same;  // a fresh copy: the very component that matches
    if constexpr (std::is_same_v<T, engine::Transform>) return &copy->GetTransform();
    else return copy->Find<T>();
}

}  // namespace ORV::UvelToolkit::Pooling
