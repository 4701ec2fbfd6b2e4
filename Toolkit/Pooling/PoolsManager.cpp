/*
 * Hands out copies of templates and takes them back, parking pooled ones for reuse. A request goes
 * through InstantiateObject to GetObjectFromPrefab, which pops the template's queue of parked
 * copies or clones a new one, lists it as used and calls Use. A release goes through one of the
 * static calls to the private ReleaseObject, which undoes that listing and queues the copy again.
 * Each copy's poolId leads back to its pool, and its usedSlot must match its index in usedObjets.
 * AwakeInstance empties the pool tables before preloading, so it has to run before the first
 * request.
 */
#include "Toolkit/Pooling/PoolsManager.h"

#include <algorithm>
#include <string>

#include "engine/core/Log.h"
#include "engine/core/Scene.h"

namespace ORV::UvelToolkit::Pooling {

// ---- FreeObjectQueue ------------------------------------------------------------------------

void FreeObjectQueue::Reserve(std::size_t n) {
    // Smaller requests return here, so the buffer never shrinks.
    if (n <= items.size()) return;
    // Unroll into a buffer of at least twice the size, oldest first.
    std::vector<engine::Ref<PooledObject>> grown(std::max<std::size_t>(n, items.empty() ? 8 : items.size() * 2));
    // At still reads the old buffer through the old head, so this copy must come before the swap
    // and the reset of head. With 8 slots and head at 6, the oldest entry goes from slot 6 to 0
    // and the third from slot 0 to 2.
    for (std::size_t i = 0; i < count; ++i) grown[i] = At(i);
    items.swap(grown);
    head = 0;
}

void FreeObjectQueue::PushBack(const engine::Ref<PooledObject>& item) {
    // Also covers the first push, where count and size are both 0: Reserve(1) makes 8 slots, so
    // the modulo below never divides by zero. A full buffer of 8 asks for 9 and gets 16.
    if (count == items.size()) Reserve(count + 1);
    // The write position wraps: with 8 slots, head 6 and 3 entries, the new one goes to slot 1.
    items[(head + count) % items.size()] = item;
    ++count;
}

// The returned reference is empty when the queue is empty, but also when the parked copy was
// destroyed meanwhile, so callers test Empty() to tell the two apart.
engine::Ref<PooledObject> FreeObjectQueue::PopFront() {
    if (count == 0) return nullptr;
    engine::Ref<PooledObject> item = items[head];
    items[head] = nullptr;
    head = (head + 1) % items.size();
    --count;
    return item;
}

// Drops the references but keeps the slots, so a refilled pool needs no new buffer up to its
// former size.
void FreeObjectQueue::Clear() {
    for (auto& item : items) item = nullptr;
    head = 0;
    count = 0;
}

// ---- PoolsManager ---------------------------------------------------------------------------

namespace {

/// A copy made under `parent` at a local placement and born active or not, so its creation hooks
/// run once, as the object it will be.
engine::InstantiateParams BornAt(engine::Transform* parent, const engine::Vector3& position,
                                 const engine::Quaternion& rotation, bool active) {
    engine::InstantiateParams params;
    params.parent = parent;
    params.setLocalPlacement = true;
    params.localPosition = position;
    params.localRotation = rotation;
    params.active = active ? 1 : 0;
    return params;
}

}  // namespace

PoolsManager::PoolsManager(const PoolsManager& other)
    : UniqueInstance<PoolsManager>(other), poolsContainer(other.poolsContainer), preloadPrefabs(other.preloadPrefabs) {}

PoolsManager::~PoolsManager() = default;

void PoolsManager::ReportMissingPrefab() {
    engine::Log::Error("Cannot instantiate: no template was given");
}

engine::SceneObject* PoolsManager::InstantiateObject(const engine::SceneObject& prefab, engine::Transform* parent,
                                                     const engine::Vector3& position, const engine::Quaternion& rotation,
                                                     bool startActive, engine::CloneMap* map) {
    // Without a current scene the pools are bypassed, even for a template that carries a
    // PooledObject.
    const bool playing = engine::Scene::Current() != nullptr;
    if (playing) {
        if (PooledObject* pooled = prefab.Find<PooledObject>()) {
            if (PoolsManager* manager = Instance()) {
                // The pooled path leaves map unfilled, so InstantiatePrefab looks its component up
                // on the returned object instead.
                PooledObject* copy = manager->GetObjectFromPrefab(*pooled, parent, position, rotation, startActive);
                return copy ? &copy->GetSceneObject() : nullptr;
            }
            engine::Log::Warning("Trying to instantiate a pooled object whereas ther is no PoolsManager in the scene");
        }
    }

    // Plain creation. The copy is born in the wanted active state and placement, so its
    // creation hooks run once, as the object it will be.
    if (parent && !parent->GetScene()) {
        // Authoring: building a tree outside any scene.
        std::unique_ptr<engine::SceneObject> copy = engine::CloneDetached(prefab, map);
        // CloneDetached takes no placement or active state, so they are set before the parent
        // takes ownership of the copy.
        copy->GetTransform().SetLocalPosition(position);
        copy->GetTransform().SetLocalRotation(rotation);
        copy->SetActive(startActive);
        return parent->GetSceneObject().AdoptChild(std::move(copy));
    }
    return engine::Instantiate(prefab, BornAt(parent, position, rotation, startActive), map);
}

std::int32_t PoolsManager::GetPrefabPoolId(const PooledObject& prefab) { return prefab.GetSceneObject().Id(); }

PoolsManager::Pool& PoolsManager::GetPoolFromPrefab(PooledObject& prefab) {
    const std::int32_t id = GetPrefabPoolId(prefab);
    if (Pool* pool = PoolById(id)) return *pool;
    // Each pool has its own heap allocation, so references to it stay valid when poolList grows,
    // for instance when a listener requests another template while this pool is in use.
    auto pool = std::make_unique<Pool>();
    pool->id = id;
    pool->prefab = &prefab;
    Pool& ref = *pool;
    poolList.push_back(std::move(pool));
    pools[id] = &ref;
    return ref;
}

PoolsManager::Pool* PoolsManager::PoolById(std::int32_t id) {
    auto it = pools.find(id);
    return it == pools.end() ? nullptr : it->second;
}

const PoolsManager::Pool* PoolsManager::FindPool(const PooledObject& prefab) const {
    auto it = pools.find(GetPrefabPoolId(prefab));
    return it == pools.end() ? nullptr : it->second;
}

// Remembering the index lets RemoveUsed find the entry without a search; the slot has to be taken
// before the entry is appended.
void PoolsManager::AddUsed(Pool& pool, PooledObject& obj) {
    obj.usedSlot = static_cast<std::int32_t>(pool.usedObjets.size());
    pool.usedObjets.emplace_back(&obj);
}

void PoolsManager::RemoveUsed(Pool& pool, PooledObject& obj) {
    const std::int32_t slot = obj.usedSlot;
    obj.usedSlot = -1;
    if (slot < 0 || static_cast<std::size_t>(slot) >= pool.usedObjets.size() || pool.usedObjets[slot].Get() != &obj)
        return;  // not listed in this pool
    // Swap-remove: the set is unordered, so the last entry takes the freed slot.
    engine::Ref<PooledObject>& last = pool.usedObjets.back();
    // With four entries and slot 1 freed, the entry from slot 3 moves to slot 1 and must learn its
    // new index. When obj is itself the last entry, its usedSlot has to stay -1.
    if (PooledObject* moved = last.Get(); moved && moved != &obj) moved->usedSlot = slot;
    pool.usedObjets[slot] = last;
    pool.usedObjets.pop_back();
}

PooledObject* PoolsManager::GetObjectFromPrefab(PooledObject& prefab, engine::Transform* parent,
                                                const engine::Vector3& position, const engine::Quaternion& rotation,
                                                bool startActive) {
    Pool& pool = GetPoolFromPrefab(prefab);
    // Copies destroyed behind the pool's back have gone empty; they are dropped here.
    PooledObject* obj = nullptr;
    while (!obj && !pool.freeObjects.Empty()) obj = pool.freeObjects.PopFront().Get();

    if (!obj) {
        obj = InstantiateObjectForPool(pool, prefab, parent, position, rotation, startActive);
        if (!obj) return nullptr;
    } else {
        // A new copy was already listed by InstantiateObjectForPool, so only a reused one is
        // listed here.
        AddUsed(pool, *obj);
        obj->GetTransform().SetParent(parent, false);
    }
    // The placement is local, so it is set after the parent. Use comes last because its listener
    // search skips inactive objects and a reused copy is inactive until SetActive.
    obj->GetTransform().SetLocalPosition(position);
    obj->GetTransform().SetLocalRotation(rotation);
    obj->GetSceneObject().SetActive(startActive);
    obj->Use();
    return obj;
}

PooledObject* PoolsManager::InstantiateObjectForPool(Pool& pool, PooledObject& prefab, engine::Transform* parent,
                                                     const engine::Vector3& position, const engine::Quaternion& rotation,
                                                     bool startActive) {
    // The copy is born in the state it will be used in (the template itself is left as it is),
    // so an inactive copy never runs its creation-time work as an active object.
    engine::CloneMap map;
    if (!engine::Instantiate(prefab.GetSceneObject(), BornAt(parent, position, rotation, startActive), &map))
        return nullptr;
    // The map leads from the template's PooledObject to its counterpart in the clone.
    PooledObject* copy = map.Find(&prefab);
    if (!copy) return nullptr;
    copy->AddToPool(pool.id);
    // The number is taken before the count goes up: the first three copies of a template named
    // Spark are Spark_0, Spark_1 and Spark_2.
    copy->GetSceneObject().SetName(prefab.GetSceneObject().Name() + "_" + std::to_string(pool.totalObjectsCount));
    AddUsed(pool, *copy);
    pool.totalObjectsCount++;
    pool.freeObjects.Reserve(static_cast<std::size_t>(pool.totalObjectsCount));
    return copy;
}

// A count of zero or less creates nothing, and the first failed copy ends the filling.
void PoolsManager::GrowPool(Pool& pool, PooledObject& prefab, std::int32_t num) {
    for (std::int32_t i = 0; i < num; ++i) {
        // Parked copies keep the template's own local placement.
        const engine::Transform& t = prefab.GetTransform();
        PooledObject* copy =
            InstantiateObjectForPool(pool, prefab, poolsContainer.Get(), t.LocalPosition(), t.LocalRotation(), false);
        if (!copy) return;
        // The copy was listed as handed out on creation, so parking it takes the ordinary release
        // path, which needs Used() to be true; the copy takes that flag from its template.
        ReleaseObject(*copy);
    }
}

void PoolsManager::ReleaseObject(PooledObject& obj) {
    // Queueing a parked copy a second time would let two later requests receive the same object.
    if (!obj.Used()) {
        engine::Log::Warning("Releasing a non used object");
        return;
    }
    Pool* pool = PoolById(GetPoolId(obj));
    if (!pool) {
        engine::Log::Warning("Releasing used object but no pool found");
        return;
    }
    // The copy leaves the used list before it joins the queue, so it is never in both. Both checks
    // above return before anything has changed.
    RemoveUsed(*pool, obj);
    pool->freeObjects.PushBack(&obj);
    obj.GetSceneObject().SetActive(false);
    obj.GetTransform().SetParent(poolsContainer.Get(), false);
    obj.Release();
}

void PoolsManager::ReleasePooledObject(PooledObject* obj) {
    if (!obj) return;
    if (PoolsManager* manager = Instance(); manager && obj->PoolId() != -1) {
        manager->ReleaseObject(*obj);
        return;
    }
    // Reached without a manager, or for an object whose pool id is -1.
    engine::SceneObject::Destroy(&obj->GetSceneObject());
}

void PoolsManager::ReleaseObject(engine::SceneObject* obj) {
    if (!obj) return;
    PooledObject* pooled = obj->Find<PooledObject>();
    if (PoolsManager* manager = Instance(); pooled && manager && pooled->PoolId() != -1) {
        manager->ReleaseObject(*pooled);
        return;
    }
    engine::SceneObject::Destroy(obj);
}

// The reference is taken by value so that it lives in the routine across the wait; ReleaseObject
// ignores the null it yields once the object is gone.
engine::Routine PoolsManager::DelayReleaseObject(engine::Ref<engine::SceneObject> obj, float delay) {
    co_await engine::WaitSeconds(delay);
    ReleaseObject(obj.Get());
}

void PoolsManager::ReleaseAllPooledChildren(engine::Transform* parent) {
    if (!parent) return;
    std::vector<PooledObject*> found;
    parent->GetSceneObject().FindAllInDescendants<PooledObject>(found, true);
    // Held weakly: parking one copy runs hooks that may destroy another.
    std::vector<engine::Ref<PooledObject>> all(found.begin(), found.end());
    for (auto& ref : all)
        if (PooledObject* obj = ref.Get(); obj && obj->Used()) ReleasePooledObject(obj);
}

void PoolsManager::AwakeInstance() {
    pools.clear();
    poolList.clear();
    for (std::size_t i = 0; i < preloadPrefabs.size(); ++i) {
        PooledObject* prefab = preloadPrefabs[i].prefab.Get();
        if (!prefab) {
            engine::Log::Warning("Preloaded template {} of {} is missing; it is skipped", i, Name());
            continue;
        }
        const std::int32_t count = preloadPrefabs[i].preloadCount;
        // Entries naming the same template share one pool, so counts of 3 and 2 give 5 parked
        // copies.
        GrowPool(GetPoolFromPrefab(*prefab), *prefab, count);
    }
}

// Runs on quit and on destruction; a second run finds the lists empty. The pools themselves stay
// registered, and copy numbering restarts at 0.
void PoolsManager::Clear() {
    auto destroy = [](const engine::Ref<PooledObject>& ref) {
        PooledObject* obj = ref.Get();
        if (!obj) return;
        obj->RemoveFromPool();  // keeps its destroy handler silent
        obj->usedSlot = -1;
        engine::SceneObject::Destroy(&obj->GetSceneObject());
    };
    for (auto& pool : poolList) {
        for (std::size_t i = 0; i < pool->freeObjects.Count(); ++i) destroy(pool->freeObjects.At(i));
        for (auto& ref : pool->usedObjets) destroy(ref);
        pool->totalObjectsCount = 0;
        pool->freeObjects.Clear();
        pool->usedObjets.clear();
    }
}

void PoolsManager::SaveCurrentToPreloading() {
    preloadPrefabs.clear();
    // The total covers parked and handed-out copies, preloaded ones included: 3 preloaded and 2
    // more made during play are saved as 5.
    for (auto& pool : poolList) preloadPrefabs.push_back({pool->prefab, pool->totalObjectsCount});
}

}  // namespace ORV::UvelToolkit::Pooling
