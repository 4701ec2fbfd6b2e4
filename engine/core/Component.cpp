/*
 * Implements what components share: lookup of their registered type, enabling with its paired
 * hooks, and timed routines, which are passed on to the scene's own routines.
 */
#include "engine/core/Component.h"

#include "engine/core/Log.h"
#include "engine/core/Scene.h"
#include "engine/core/Transform.h"
#include "engine/core/TypeRegistry.h"

namespace engine {

Component::Component(const Component& other) : Object(other), type(other.type), enabled(other.enabled) {}

Component::~Component() = default;

// Logging may throw too, and an exception leaving a noexcept function would end the program.
void Component::ReportFailure(const char* what) noexcept {
    try {
        Log::Error(what);
    } catch (...) {
    }
}

const std::string& Component::Name() const {
    static const std::string none = "(detached)";
    return object ? object->Name() : none;
}

const ComponentType* Component::Type() const {
    // A failed lookup is not remembered, so a type registered later is still found.
    if (!type) type = TypeRegistry::Instance().Find(typeid(*this));
    return type;
}

std::string Component::TypeName() const {
    const ComponentType* t = Type();
    return t ? t->name : typeid(*this).name();
}

void Component::SetEnabled(bool value) {
    if (enabled == value) return;
    enabled = value;
    // The new value is already stored; only the hooks are skipped here.
    if (!object || !object->scene || !object->IsActiveInScene() || !created || pendingDestroy) return;
    object->scene->MarkStructureChanged();
    if (value && !enabledNotified) {
        // Set before the hook runs, so a hook that calls SetEnabled itself still gets matching
        // pairs.
        enabledNotified = true;
        Invoke(&Component::OnEnabled);
    } else if (!value && enabledNotified) {
        enabledNotified = false;
        Invoke(&Component::OnDisabled);
    }
}

RoutineId Component::StartRoutine(Routine routine) {
    Scene* s = GetScene();
    if (!s || !object->IsActiveInScene() || pendingDestroy) {
        Log::Warning("A timed routine cannot start on {}: the object is inactive or not in a running scene", Name());
        return 0;
    }
    return s->Routines().Start(this, std::move(routine));
}

void Component::StopRoutine(RoutineId id) {
    if (Scene* s = GetScene()) s->Routines().Stop(id);
}

void Component::StopAllRoutines() {
    if (Scene* s = GetScene()) s->Routines().StopAll(this);
}

}  // namespace engine
