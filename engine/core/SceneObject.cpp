/*
 * Keeps the tree of objects and the cached active flag of each one, which follows from its own
 * flag, its parent's and its destruction mark. A change of activity runs in two phases:
 * RefreshActiveInHierarchy settles the flags of a whole subtree and collects the affected
 * components, and only afterwards are routines stopped and hooks run, so that hooks meet a
 * consistent tree. SetActive, AttachChild and Destroy share this path and borrow their lists from
 * a stack indexed by nesting depth. Ownership travels as a unique_ptr: DetachFromParent hands it
 * out, and AttachChild or the scene's destroy queue takes it in.
 */
#include "engine/core/SceneObject.h"

#include <algorithm>

#include "engine/core/Log.h"
#include "engine/core/Scene.h"
#include "engine/core/Transform.h"
#include "engine/core/TypeRegistry.h"

namespace engine {

// The transform is inserted directly, not through Attach, and so takes index 0, which the
// destructor's loop relies on to delete it last. The raw pointer stays valid when the list grows,
// because only the unique_ptrs move.
SceneObject::SceneObject(std::string n) : name(std::move(n)) {
    auto t = std::make_unique<Transform>();
    t->object = this;
    t->isTransform = true;
    t->created = true;
    transform = t.get();
    components.push_back(std::move(t));
    activeInHierarchy = true;  // a lone object counts as active until placed
}

SceneObject::~SceneObject() {
    // Children first, then components in reverse order; the transform goes last.
    children.clear();
    while (components.size() > 1) components.pop_back();
    components.clear();
}

SceneObject* SceneObject::FindChild(std::string_view childName) const {
    for (auto& c : children)
        if (c->name == childName) return c.get();
    return nullptr;
}

bool SceneObject::IsDescendantOf(const SceneObject& other) const {
    // The walk starts at the parent, so an object is not its own descendant; Transform::SetParent
    // tests that case separately.
    for (const SceneObject* p = parent; p; p = p->parent)
        if (p == &other) return true;
    return false;
}

void SceneObject::Attach(std::unique_ptr<Component> c, const std::type_info& info) {
    Component* raw = c.get();
    raw->object = this;
    raw->type = TypeRegistry::Instance().Find(info);
    components.push_back(std::move(c));
    // On an inactive object, or outside a scene, the component is only stored. SetActive or
    // AttachChild notifies the scene later, when the object becomes active there.
    if (scene && activeInHierarchy) {
        scene->MarkStructureChanged();
        scene->NotifyActivated(*this);
    }
}

Component* SceneObject::AddComponent(std::unique_ptr<Component> component) {
    if (!component) return nullptr;
    Component* raw = component.get();
    // Only a base pointer is at hand here, so the dynamic type is read from the object; the
    // template overload knows T and passes typeid(T).
    const std::type_info& info = typeid(*raw);
    Attach(std::move(component), info);
    return raw;
}

void SceneObject::RefreshActiveInHierarchy(std::vector<Component*>& activated, std::vector<Component*>& deactivated) {
    bool parentActive = parent ? parent->activeInHierarchy : true;
    bool now = activeSelf && parentActive && !pendingDestroy;
    // Descendants depend on this object only through its resulting flag, so an unchanged result
    // ends the walk here. Switching off a parent, for example, does not descend into a child that
    // was already off by itself.
    if (now == activeInHierarchy) return;
    // Written before the recursion, because each child reads its parent's flag.
    activeInHierarchy = now;
    for (auto& c : components) {
        if (c->isTransform) continue;
        (now ? activated : deactivated).push_back(c.get());
    }
    for (auto& child : children) child->RefreshActiveInHierarchy(activated, deactivated);
}

void SceneObject::DisableDeactivated(Scene& scene, const std::vector<Component*>& deactivated) {
    for (Component* c : deactivated) {
        // An earlier OnDisabled may have activated the object again (a pool taking it back at
        // once): the components it re-enabled, and those never disabled, stay as they are.
        if (c->object->activeInHierarchy) continue;
        scene.Routines().StopAll(c);
        if (c->enabledNotified && !c->pendingDestroy) {
            // Cleared before the hook runs, so a nested deactivation started inside OnDisabled
            // finds the flag down and does not call the hook again.
            c->enabledNotified = false;
            c->Invoke(&Component::OnDisabled);
        }
    }
}

namespace {
// The lists of components an activity change switches on and off, one pair per nesting level
// (a hook run by SetActive, AttachChild or Destroy may switch other objects), kept for reuse:
// pooled pop-ups are switched on and off and sound objects destroyed all through play, and
// doing so allocates nothing once the lists have grown. Main thread, as all scene changes.
struct ActivationLists {
    std::vector<Component*> activated, deactivated;
};
// Levels are held by pointer, so adding one for a nested call may move the vector's storage
// without moving the lists an outer call is still iterating.
std::vector<std::unique_ptr<ActivationLists>>& ActivationLevels() {
    static std::vector<std::unique_ptr<ActivationLists>> levels;
    return levels;
}
size_t activationDepth = 0;

// The cleared lists of this nesting level, for as long as it lives.
class ScratchLists {
public:
    ScratchLists() {
        auto& levels = ActivationLevels();
        // A first call at depth 0 creates level 0; a hook that switches another object runs at
        // depth 1 and creates level 1. Later calls at those depths reuse them, and clear() keeps
        // their capacity.
        if (levels.size() <= activationDepth) levels.push_back(std::make_unique<ActivationLists>());
        lists = levels[activationDepth].get();
        ++activationDepth;
        lists->activated.clear();
        lists->deactivated.clear();
    }
    ~ScratchLists() { --activationDepth; }
    ScratchLists(const ScratchLists&) = delete;
    ScratchLists& operator=(const ScratchLists&) = delete;
    std::vector<Component*>& Activated() { return lists->activated; }
    std::vector<Component*>& Deactivated() { return lists->deactivated; }

private:
    ActivationLists* lists;
};
}  // namespace

void SceneObject::SetActive(bool value) {
    if (activeSelf == value) return;
    activeSelf = value;
    ScratchLists lists;
    RefreshActiveInHierarchy(lists.Activated(), lists.Deactivated());
    // Outside a scene only the flags change and no hook runs.
    if (!scene) return;
    scene->MarkStructureChanged();
    DisableDeactivated(*scene, lists.Deactivated());
    // The list is empty when a parent is still inactive, or when the objects switched on hold
    // nothing but their transforms.
    if (!lists.Activated().empty()) scene->NotifyActivated(*this);
}

void SceneObject::SetSceneRecursive(Scene* s) {
    scene = s;
    for (auto& c : children) c->SetSceneRecursive(s);
}

std::unique_ptr<SceneObject> SceneObject::DetachFromParent() {
    std::unique_ptr<SceneObject> self;
    if (parent) {
        auto& list = parent->children;
        auto it = std::find_if(list.begin(), list.end(), [&](auto& p) { return p.get() == this; });
        if (it != list.end()) {
            // Ownership is moved out before the erase; erasing a filled entry would delete this
            // object while its own method runs.
            self = std::move(*it);
            list.erase(it);
        }
        parent = nullptr;
    } else if (scene) {
        // The result stays null when nobody in the tree owns the object. `scene` is not reset
        // here, so AttachChild can compare the old scene with the new one.
        self = scene->DetachRoot(*this);
    }
    if (scene) scene->MarkStructureChanged();
    return self;
}

void SceneObject::AttachChild(std::unique_ptr<SceneObject> child, size_t index) {
    SceneObject* raw = child.get();
    raw->parent = this;
    // An index past the end appends: 5 with two children becomes 2.
    index = std::min(index, children.size());
    children.insert(children.begin() + static_cast<std::ptrdiff_t>(index), std::move(child));
    Scene* before = raw->scene;
    if (scene != before) raw->SetSceneRecursive(scene);
    ScratchLists lists;
    // Needs the parent link set above. A move between two active parents changes no flag and
    // leaves both lists empty.
    raw->RefreshActiveInHierarchy(lists.Activated(), lists.Deactivated());
    if (!scene) return;
    scene->MarkStructureChanged();
    DisableDeactivated(*scene, lists.Deactivated());
    // Tests the flag, not the list: a newly built object already counts as active, so placing it
    // under an active parent collects nothing, yet the scene must still be told.
    if (raw->activeInHierarchy) scene->NotifyActivated(*raw);
}

SceneObject* SceneObject::AdoptChild(std::unique_ptr<SceneObject> child) {
    if (!child) {
        Log::Error("Cannot add a child to {}: no object was given", name);
        return nullptr;
    }
    SceneObject* raw = child.get();
    AttachChild(std::move(child), children.size());
    // World values cached before the adoption did not include this parent, so those of the whole
    // subtree are dropped.
    raw->GetTransform().MarkChanged();
    return raw;
}

void SceneObject::Destroy(SceneObject* object) {
    if (!object || object->pendingDestroy) return;
    Scene* scene = object->scene;
    if (!scene) {
        if (!object->parent) {
            Log::Error("Cannot destroy {}: it is a top-level object outside any scene (its owner deletes it)", object->name);
            return;
        }
        // The returned unique_ptr is the sole owner, so resetting it deletes the object and its
        // children right here.
        object->DetachFromParent().reset();
        return;
    }
    std::unique_ptr<SceneObject> owned = object->DetachFromParent();
    // Must precede the refresh, which computes false for a marked object whatever its own flag
    // says and so switches the whole subtree off.
    object->pendingDestroy = true;
    ScratchLists lists;
    object->RefreshActiveInHierarchy(lists.Activated(), lists.Deactivated());
    // Only the routines stop here. OnDisabled is not called and enabledNotified is left as it was.
    for (Component* c : lists.Deactivated()) scene->Routines().StopAll(c);
    if (owned) scene->QueueDestroy(std::move(owned));
}

void SceneObject::Destroy(Component* component) {
    if (!component || component->pendingDestroy) return;
    if (component->isTransform) {
        Log::Error("Cannot destroy the transform of {}; destroy the object instead", component->Name());
        return;
    }
    SceneObject* o = component->object;
    if (!o || !o->scene) {
        if (o) {
            auto& list = o->components;
            std::erase_if(list, [&](auto& p) { return p.get() == component; });
        }
        return;
    }
    // The component stays in its object's list for now, but Find and FindAll skip it from here on
    // and IsEnabledInScene answers false.
    component->pendingDestroy = true;
    o->scene->Routines().StopAll(component);
    o->scene->QueueDestroy(*component);
}

}  // namespace engine
