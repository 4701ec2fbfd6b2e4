#pragma once
// Base of everything attached to a scene object. The scene calls the hooks below at fixed
// moments of the frame (see Scene.h for the order); a component overrides only those it needs.
#include <exception>
#include <string>
#include <utility>
#include <vector>

#include "engine/core/Object.h"
#include "engine/core/Routine.h"

namespace engine {

class SceneObject;
class Transform;
class Collider;
class Scene;
struct ComponentType;

class Component : public Object {
public:
    Component() = default;
    /// A copy (used when a template is instantiated) is detached and has run no hook.
    Component(const Component& other);
    Component& operator=(const Component&) = delete;
    ~Component() override;

    SceneObject& GetSceneObject() const { return *object; }
    inline Transform& GetTransform() const;  // defined in SceneObject.h
    /// Null until the component is attached.
    SceneObject* GetSceneObjectPtr() const { return object; }
    inline Scene* GetScene() const;  // defined in SceneObject.h
    const std::string& Name() const;

    bool IsEnabled() const { return enabled; }
    void SetEnabled(bool value);
    /// Enabled, on an object active in the hierarchy, and not being destroyed.
    inline bool IsEnabledInScene() const;  // defined in SceneObject.h
    bool IsBeingDestroyed() const { return pendingDestroy; }

    /// Registered type (name, factory, field list); null for a type that was never registered.
    const ComponentType* Type() const;
    /// Registered type name, or the C++ type name when it is not registered.
    std::string TypeName() const;

    // Look-ups: the object itself first, then depth first (children) or upwards (parents).
    template <class T> T* Find() const;
    template <class T> T* FindInDescendants(bool includeInactive = false) const;
    template <class T> T* FindInAncestors(bool includeInactive = false) const;
    template <class T> void FindAllInDescendants(std::vector<T*>& out, bool includeInactive = false) const;

    // Timed routines owned by this component.
    RoutineId StartRoutine(Routine routine);
    void StopRoutine(RoutineId id);
    void StopAllRoutines();

protected:
    // Hooks, in the order the frame calls them. Empty by default.
    virtual void OnCreate() {}
    virtual void OnEnabled() {}
    virtual void OnFirstFrame() {}
    // The three per-frame hooks note when they reach these empty bodies: the component's type
    // does not use that hook, and the scene stops calling it there (most components use none).
    virtual void OnPhysicsStep() { idleHooks |= IDLE_PHYSICS_STEP; }
    virtual void OnFrame() { idleHooks |= IDLE_FRAME; }
    virtual void OnAfterFrame() { idleHooks |= IDLE_AFTER_FRAME; }
    virtual void OnDisabled() {}
    virtual void OnDestroyed() {}
    virtual void OnTriggerEntered(Collider&) {}
    virtual void OnTriggerStaying(Collider&) {}
    virtual void OnTriggerExited(Collider&) {}
    virtual void OnFocusChanged(bool /*focused*/) {}
    virtual void OnPauseChanged(bool /*paused*/) {}
    virtual void OnQuit() {}

public:
    // Entry points for the engine's systems (physics reports triggers through these).
    void NotifyTriggerEntered(Collider& other) { if (IsEnabledInScene()) Invoke(&Component::OnTriggerEntered, other); }
    void NotifyTriggerStaying(Collider& other) { if (IsEnabledInScene()) Invoke(&Component::OnTriggerStaying, other); }
    void NotifyTriggerExited(Collider& other) { if (IsEnabledInScene()) Invoke(&Component::OnTriggerExited, other); }

    /// Runs one hook. A failure inside it (an exception, e.g. engine::CallbackError) abandons
    /// that hook only: its message is logged at error level and the frame goes on.
    template <class... P, class... A>
    void Invoke(void (Component::*hook)(P...), A&&... args) noexcept {
        try {
            (this->*hook)(std::forward<A>(args)...);
        } catch (const std::exception& e) {
            ReportFailure(e.what());
        } catch (...) {
            ReportFailure("unknown failure");
        }
    }

private:
    static void ReportFailure(const char* what) noexcept;
    friend class SceneObject;
    friend class Scene;
    SceneObject* object = nullptr;
    mutable const ComponentType* type = nullptr;  // looked up lazily for late registration
    bool enabled = true;
    bool created = false;        // OnCreate has run
    bool enabledNotified = false;  // OnEnabled ran without a matching OnDisabled
    bool firstFrameDone = false;
    bool pendingDestroy = false;
    bool isTransform = false;
    enum : unsigned char { IDLE_PHYSICS_STEP = 1, IDLE_FRAME = 2, IDLE_AFTER_FRAME = 4 };
    unsigned char idleHooks = 0;  // per-frame hooks found empty for this component's type
};

}  // namespace engine

#include "engine/core/SceneObject.h"
