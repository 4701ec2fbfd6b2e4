#pragma once
// A running scene: the top-level objects, the clock, the timed routines and the frame loop.
//
// One frame, in this order:
//   input (systems) -> first-frame hooks of new components -> physics steps (fixed step of game
//   time, as many as the accumulated scaled time allows: OnPhysicsStep of every component, then
//   each system's physics step: bodies, ropes, trigger callbacks) -> first-frame hooks of
//   components that appeared during the physics steps -> OnFrame -> routines waiting for frames
//   or seconds -> OnAfterFrame -> render (systems) -> routines waiting for the end of the frame
//   -> deferred destruction.
// Components are called in scene order (depth first), then in their order on the object.
#include <atomic>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Routine.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Time.h"

namespace engine {

/// A system of the engine that runs at fixed points of the frame (physics world, rope solver,
/// input source, renderer). Systems are not owned by the scene. The engine's systems register
/// themselves with their scene when they are made (a component system while it is enabled) and
/// leave it when they go; only systems of one's own (tests, tools) are added by hand.
class SceneSystem {
public:
    virtual ~SceneSystem() = default;
    virtual void OnInput() {}
    /// After every component's OnPhysicsStep; `dt` is the physics step time in seconds.
    virtual void OnPhysicsStep(float /*dt*/) {}
    virtual void OnRender() {}
    /// Before objects pending destruction are deleted (systems drop what they hold of them).
    virtual void OnBeforeDestroy() {}
    /// Place among the scene's systems at every fixed point: lower first, equal ones in the
    /// order they were added (a constant per system: it is read when systems are added). A
    /// system that works on what another one produced in the same physics step (ropes on moved
    /// bodies) asks for a higher number.
    virtual int SystemOrder() const { return 0; }
};

class Scene {
public:
    Scene();
    ~Scene();
    Scene(const Scene&) = delete;
    Scene& operator=(const Scene&) = delete;

    /// The scene whose clock Time reads and into which top-level copies go: the most recently
    /// created scene still alive.
    static Scene* Current();

    /// Creates an active object at the top level or under `parent`; hooks of components added
    /// afterwards run at once.
    SceneObject* CreateObject(std::string name, Transform* parent = nullptr);
    /// Places an object tree built outside the scene under `parent` (null: top level), keeping
    /// its local placement, and runs the creation hooks of its active components.
    SceneObject* Adopt(std::unique_ptr<SceneObject> root, Transform* parent = nullptr);

    /// Runs one frame that took `realSeconds` of real time.
    void Frame(float realSeconds);
    /// Destroys every object (with OnDisabled / OnDestroyed) and resets nothing else.
    void Clear();

    Clock& GetClock() { return clock; }
    RoutineScheduler& Routines() { return routines; }

    /// Registers `system` in its SystemOrder place. Registering one that is registered already
    /// is a programmer error (an assert; without asserts, nothing happens).
    void AddSystem(SceneSystem* system);
    /// Unregisters `system`; nothing when it is not registered.
    void RemoveSystem(SceneSystem* system);

    /// Whether anything draws this scene's frames (true unless told otherwise). A headless run
    /// without pictures says false, and work done only for the picture (a cable's tube mesh)
    /// is skipped until it says true again.
    void SetPicturesDrawn(bool drawn) { picturesDrawn = drawn; }
    bool PicturesDrawn() const { return picturesDrawn; }

    void NotifyFocusChanged(bool focused);
    void NotifyPauseChanged(bool paused);
    void NotifyQuit();

    size_t RootCount() const { return roots.size(); }
    SceneObject& RootAt(size_t i) const { return *roots[i]; }
    /// First top-level object with this name, or null.
    SceneObject* FindRoot(std::string_view name) const;

    template <class T> T* Find(bool includeInactive = false) const {
        for (auto& r : roots)
            if (T* t = r->FindInDescendants<T>(includeInactive)) return t;
        return nullptr;
    }
    template <class T> void FindAll(std::vector<T*>& out, bool includeInactive = false) const {
        for (auto& r : roots) r->FindAllInDescendants<T>(out, includeInactive);
    }

    /// Objects waiting for the end-of-frame destruction.
    size_t PendingDestroyCount() const { return pendingObjects.size() + pendingComponents.size(); }
    /// Runs the deferred destruction now (the frame does it at its end).
    void FlushDestroyed();

    // For SceneObject / Transform.
    void MarkStructureChanged() {
        structureDirty = true;
        firstFramesDue = true;
        structureVersion = NextStructureVersion();
    }
    /// Changes whenever the structure does (objects moved, components added, removed, switched
    /// on or off); never the same for two scenes, so that what is worked out from the hierarchy
    /// can be kept while it holds.
    std::uint64_t StructureVersion() const { return structureVersion; }
    bool IsRoot(const SceneObject& o) const;
    size_t RootIndex(const SceneObject& o) const;
    SceneObject::ObjectList& RootList() { return roots; }
    void AttachRoot(std::unique_ptr<SceneObject> o);
    std::unique_ptr<SceneObject> DetachRoot(SceneObject& o);
    void QueueDestroy(std::unique_ptr<SceneObject> o);
    void QueueDestroy(Component& c);
    /// Runs OnCreate / OnEnabled for every component of `root`'s subtree that is due.
    void NotifyActivated(SceneObject& root);

private:
    void RebuildLive();
    template <class F> void ForEachLive(F&& f);
    /// One per-frame hook: the live components that may use it, in call order.
    struct HookPass {
        void (Component::*hook)();
        unsigned char idleBit;
        std::vector<Component*> due;
    };
    void RunHookPass(HookPass& pass);
    void ClearLive();
    void RunFirstFrames();
    void DestroyTree(SceneObject& o);

    Clock clock;
    RoutineScheduler routines{&clock};  // declared after the clock it measures waits on
    SceneObject::ObjectList roots;
    std::vector<std::unique_ptr<SceneObject>> pendingObjects;
    std::vector<Ref<Component>> pendingComponents;
    // What one round of deferred destruction works through, kept between frames so that
    // destroying a sound object or an effect's copy allocates nothing once they have grown.
    std::vector<std::unique_ptr<SceneObject>> destroyingObjects;
    std::vector<Ref<Component>> destroyingComponents;
    std::vector<Ref<SceneObject>> destroyOrder;  // one tree, root first
    bool flushing = false;
    std::vector<SceneSystem*> systems;
    std::vector<Component*> live;  // created components of active objects, in call order
    // `live` less the components whose type has the hook empty: a race scene holds thousands of
    // components and a few dozen of them do anything per frame.
    HookPass physicsPass{&Component::OnPhysicsStep, Component::IDLE_PHYSICS_STEP, {}};
    HookPass framePass{&Component::OnFrame, Component::IDLE_FRAME, {}};
    HookPass afterFramePass{&Component::OnAfterFrame, Component::IDLE_AFTER_FRAME, {}};
    std::vector<SceneObject*> walkStack;
    int passDepth = 0;
    bool structureDirty = true;
    static std::uint64_t NextStructureVersion() {
        static std::atomic<std::uint64_t> last{0};
        return last.fetch_add(1, std::memory_order_relaxed) + 1;
    }
    std::uint64_t structureVersion = NextStructureVersion();
    // Every way a component can come to need its first frame (added, activated, enabled, moved)
    // marks the structure changed; without that, the first-frame passes have nothing to do.
    bool firstFramesDue = true;
    bool picturesDrawn = true;
    Scene* previousCurrent = nullptr;
};

}  // namespace engine
