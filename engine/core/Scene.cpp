#include "engine/core/Scene.h"

#include <algorithm>
#include <cassert>

#include "engine/core/Log.h"
#include "engine/core/Transform.h"

namespace engine {

namespace {
std::vector<Scene*>& SceneStack() {
    static auto* stack = new std::vector<Scene*>();  // never destroyed: a static scene may outlive it
    return *stack;
}
}  // namespace

Scene::Scene() {
    SceneStack().push_back(this);
    live.reserve(256);
}

Scene::~Scene() {
    Clear();
    auto& stack = SceneStack();
    stack.erase(std::remove(stack.begin(), stack.end(), this), stack.end());
}

Scene* Scene::Current() {
    auto& stack = SceneStack();
    return stack.empty() ? nullptr : stack.back();
}

SceneObject* Scene::CreateObject(std::string name, Transform* parent) {
    return Adopt(std::make_unique<SceneObject>(std::move(name)), parent);
}

SceneObject* Scene::Adopt(std::unique_ptr<SceneObject> root, Transform* parent) {
    if (!root) {
        Log::Error("Cannot place an object in the scene: no object was given");
        return nullptr;
    }
    SceneObject* raw = root.get();
    if (parent && parent->GetScene() != this) {
        Log::Error("Cannot place {} under {}: the parent is not in this scene", raw->Name(), parent->Name());
        parent = nullptr;
    }
    if (parent) {
        parent->GetSceneObject().AttachChild(std::move(root), parent->ChildCount());
    } else {
        AttachRoot(std::move(root));
    }
    raw->GetTransform().MarkChanged();
    return raw;
}

void Scene::AttachRoot(std::unique_ptr<SceneObject> o) {
    SceneObject* raw = o.get();
    raw->parent = nullptr;
    roots.push_back(std::move(o));
    if (raw->scene != this) raw->SetSceneRecursive(this);
    std::vector<Component*> activated, deactivated;
    raw->RefreshActiveInHierarchy(activated, deactivated);
    MarkStructureChanged();
    if (raw->IsActiveInScene()) NotifyActivated(*raw);
}

std::unique_ptr<SceneObject> Scene::DetachRoot(SceneObject& o) {
    auto it = std::find_if(roots.begin(), roots.end(), [&](auto& p) { return p.get() == &o; });
    if (it == roots.end()) return nullptr;
    auto owned = std::move(*it);
    roots.erase(it);
    MarkStructureChanged();
    return owned;
}

bool Scene::IsRoot(const SceneObject& o) const {
    return std::any_of(roots.begin(), roots.end(), [&](auto& p) { return p.get() == &o; });
}

size_t Scene::RootIndex(const SceneObject& o) const {
    for (size_t i = 0; i < roots.size(); ++i)
        if (roots[i].get() == &o) return i;
    return 0;
}

SceneObject* Scene::FindRoot(std::string_view name) const {
    for (auto& r : roots)
        if (r->Name() == name) return r.get();
    return nullptr;
}

namespace {
void CollectDue(SceneObject& o, std::vector<Component*>& out) {
    if (!o.IsActiveInScene()) return;
    for (size_t i = 1; i < o.ComponentCount(); ++i) {
        Component& c = o.ComponentAt(i);
        if (!c.IsBeingDestroyed()) out.push_back(&c);
    }
    for (size_t i = 0; i < o.ChildCount(); ++i) CollectDue(o.Child(i), out);
}

// The components an activation reaches, one pair of lists per nesting level (a hook it runs may
// activate other objects), kept for reuse so that switching pooled objects on allocates nothing
// once the lists have grown. Main thread, as all scene changes.
struct DueLists {
    std::vector<Component*> due;
    std::vector<Ref<Component>> refs;
};
std::vector<std::unique_ptr<DueLists>>& DueLevels() {
    static std::vector<std::unique_ptr<DueLists>> levels;
    return levels;
}
size_t dueDepth = 0;
}  // namespace

void Scene::NotifyActivated(SceneObject& root) {
    auto& levels = DueLevels();
    if (levels.size() <= dueDepth) levels.push_back(std::make_unique<DueLists>());
    DueLists& lists = *levels[dueDepth];
    struct Nesting {
        Nesting() { ++dueDepth; }
        ~Nesting() { --dueDepth; }
    } nesting;
    // Collected first: hooks may create, move or deactivate objects while we walk.
    lists.due.clear();
    CollectDue(root, lists.due);
    lists.refs.assign(lists.due.begin(), lists.due.end());
    for (auto& ref : lists.refs) {
        Component* c = ref.Get();
        if (!c || c->pendingDestroy || !c->object->IsActiveInScene() || c->object->scene != this) continue;
        if (!c->created) {
            c->created = true;
            c->Invoke(&Component::OnCreate);
        }
        if (ref.Get() && c->enabled && !c->enabledNotified && !c->pendingDestroy && c->object->IsActiveInScene()) {
            c->enabledNotified = true;
            c->Invoke(&Component::OnEnabled);
        }
    }
    MarkStructureChanged();
}

void Scene::RebuildLive() {
    live.clear();
    std::vector<SceneObject*>& stack = walkStack;
    stack.clear();
    for (auto it = roots.rbegin(); it != roots.rend(); ++it) stack.push_back(it->get());
    while (!stack.empty()) {
        SceneObject* o = stack.back();
        stack.pop_back();
        if (!o->IsActiveInScene()) continue;
        for (size_t i = 1; i < o->ComponentCount(); ++i) {
            Component& c = o->ComponentAt(i);
            if (c.created && !c.pendingDestroy) live.push_back(&c);
        }
        for (size_t i = o->ChildCount(); i-- > 0;) stack.push_back(&o->Child(i));
    }
    for (HookPass* pass : {&physicsPass, &framePass, &afterFramePass}) {
        pass->due.clear();
        for (Component* c : live)
            if (!(c->idleHooks & pass->idleBit)) pass->due.push_back(c);
    }
    structureDirty = false;
}

void Scene::ClearLive() {
    live.clear();
    for (HookPass* pass : {&physicsPass, &framePass, &afterFramePass}) pass->due.clear();
}

template <class F>
void Scene::ForEachLive(F&& f) {
    // The list is rebuilt only between passes, never under one that is walking it; components
    // that appear during a pass are called from the next one. Destroyed components stay
    // allocated until the end of the frame, so the pointers stay valid.
    if (structureDirty && passDepth == 0) RebuildLive();
    ++passDepth;
    const size_t n = live.size();
    for (size_t i = 0; i < n; ++i) f(*live[i]);
    --passDepth;
}

void Scene::RunHookPass(HookPass& pass) {
    if (structureDirty && passDepth == 0) RebuildLive();
    ++passDepth;
    bool idleFound = false;
    const size_t n = pass.due.size();
    for (size_t i = 0; i < n; ++i) {
        Component& c = *pass.due[i];
        if (!c.firstFrameDone || !c.IsEnabledInScene()) continue;
        c.Invoke(pass.hook);
        if (c.idleHooks & pass.idleBit) idleFound = true;
    }
    --passDepth;
    // Nothing is deleted while a pass runs (see FlushDestroyed), so every entry is still there
    // to look at; a nested pass leaves the list to the outer one.
    if (idleFound && passDepth == 0)
        std::erase_if(pass.due, [&](const Component* c) { return (c->idleHooks & pass.idleBit) != 0; });
}

void Scene::RunFirstFrames() {
    if (!firstFramesDue) return;
    firstFramesDue = false;  // set again by any change a first-frame hook makes
    ForEachLive([](Component& c) {
        if (!c.firstFrameDone && c.IsEnabledInScene()) {
            c.firstFrameDone = true;
            c.Invoke(&Component::OnFirstFrame);
        }
    });
}

void Scene::Frame(float realSeconds) {
    realSeconds = std::max(0.f, realSeconds);
    clock.frameCount++;
    clock.realFrameTime = realSeconds;
    clock.realTime += realSeconds;
    clock.frameTime = std::min(realSeconds, clock.maxFrameTime) * clock.timeScale;
    clock.gameTime += clock.frameTime;

    for (SceneSystem* s : systems) s->OnInput();

    RunFirstFrames();

    // Physics steps on game time; a time scale of 0 adds nothing, so no step runs.
    clock.physicsAccumulator += clock.frameTime;
    const double step = clock.physicsStepTime;
    while (step > 0.0 && clock.physicsAccumulator >= step - 1e-9) {
        clock.physicsAccumulator -= step;
        clock.inPhysicsStep = true;
        RunHookPass(physicsPass);
        for (SceneSystem* s : systems) s->OnPhysicsStep(clock.physicsStepTime);
        clock.inPhysicsStep = false;
        clock.physicsTime += step;
    }

    RunFirstFrames();

    RunHookPass(framePass);

    routines.Resume(false);

    RunHookPass(afterFramePass);

    for (SceneSystem* s : systems) s->OnRender();

    routines.Resume(true);

    FlushDestroyed();
}

void Scene::QueueDestroy(std::unique_ptr<SceneObject> o) {
    pendingObjects.push_back(std::move(o));
    MarkStructureChanged();
}

void Scene::QueueDestroy(Component& c) {
    pendingComponents.emplace_back(&c);
    MarkStructureChanged();
}

namespace {
void CollectTree(SceneObject& o, std::vector<Ref<SceneObject>>& out) {
    out.emplace_back(&o);
    for (size_t i = 0; i < o.ChildCount(); ++i) CollectTree(o.Child(i), out);
}
}  // namespace

void Scene::DestroyTree(SceneObject& root) {
    // The tree is listed before any hook runs: a hook may destroy or move objects of it, which
    // would shift the children lists under an index walk and let an object escape its hooks.
    // Runs from FlushDestroyed, which never nests, so one list serves every tree.
    std::vector<Ref<SceneObject>>& order = destroyOrder;
    order.clear();
    CollectTree(root, order);
    for (auto& ref : order) {
        SceneObject* o = ref.Get();
        if (!o || (o != &root && !o->IsDescendantOf(root))) continue;  // destroyed or moved out meanwhile
        for (size_t i = 1; i < o->ComponentCount(); ++i) {
            Component& c = o->ComponentAt(i);
            routines.StopAll(&c);
            if (c.enabledNotified) {
                c.enabledNotified = false;
                c.Invoke(&Component::OnDisabled);
            }
        }
        for (size_t i = 1; i < o->ComponentCount(); ++i) {
            Component& c = o->ComponentAt(i);
            if (c.created) {
                c.created = false;
                c.Invoke(&Component::OnDestroyed);
            }
        }
    }
}

void Scene::FlushDestroyed() {
    if (passDepth > 0) return;  // a pass is walking `live`; the frame's end will do it
    if (flushing) return;       // called from a destruction hook: the running loop does it
    flushing = true;
    struct Done {
        bool& flag;
        ~Done() { flag = false; }
    } done{flushing};
    // Destruction hooks may destroy more; loop until nothing is pending.
    while (!pendingObjects.empty() || !pendingComponents.empty()) {
        for (SceneSystem* s : systems) s->OnBeforeDestroy();
        std::vector<Ref<Component>>& comps = destroyingComponents;
        comps.clear();
        comps.swap(pendingComponents);
        for (auto& ref : comps) {
            Component* c = ref.Get();
            if (!c) continue;
            if (c->enabledNotified) {
                c->enabledNotified = false;
                c->Invoke(&Component::OnDisabled);
            }
            if (c->created) {
                c->created = false;
                c->Invoke(&Component::OnDestroyed);
            }
            if (SceneObject* o = c->object) std::erase_if(o->components, [&](auto& p) { return p.get() == c; });
        }
        comps.clear();
        std::vector<std::unique_ptr<SceneObject>>& objs = destroyingObjects;
        objs.swap(pendingObjects);
        for (auto& o : objs) DestroyTree(*o);
        objs.clear();
        MarkStructureChanged();
        if (passDepth == 0) ClearLive();
    }
}

void Scene::Clear() {
    while (!roots.empty()) {
        for (auto& r : roots) {
            if (!r->pendingDestroy) {
                r->pendingDestroy = true;
                std::vector<Component*> a, d;
                r->RefreshActiveInHierarchy(a, d);
            }
        }
        SceneObject::ObjectList all;
        all.swap(roots);
        for (auto& o : all) pendingObjects.push_back(std::move(o));
        FlushDestroyed();
    }
    FlushDestroyed();
    if (passDepth == 0) ClearLive();  // a pass walking `live` (Clear from a hook) keeps its list
}

void Scene::AddSystem(SceneSystem* system) {
    if (!system) return;
    const bool registered = std::find(systems.begin(), systems.end(), system) != systems.end();
    assert(!registered && "Scene::AddSystem: this system is registered already; systems register themselves "
                          "when they are made, so do not add one by hand as well");
    if (registered) return;  // builds without asserts keep the one entry
    const int order = system->SystemOrder();
    auto after = std::find_if(systems.begin(), systems.end(), [order](SceneSystem* s) { return s->SystemOrder() > order; });
    systems.insert(after, system);
}
void Scene::RemoveSystem(SceneSystem* system) { std::erase(systems, system); }

void Scene::NotifyFocusChanged(bool focused) {
    ForEachLive([&](Component& c) {
        if (c.IsEnabledInScene()) c.Invoke(&Component::OnFocusChanged, focused);
    });
}
void Scene::NotifyPauseChanged(bool paused) {
    ForEachLive([&](Component& c) {
        if (c.IsEnabledInScene()) c.Invoke(&Component::OnPauseChanged, paused);
    });
}
void Scene::NotifyQuit() {
    ForEachLive([](Component& c) {
        if (c.IsEnabledInScene()) c.Invoke(&Component::OnQuit);
    });
}

}  // namespace engine
