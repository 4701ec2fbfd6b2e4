#pragma once
// Look-ups that fill a caller's component field only while it is still empty. None of them logs:
// the caller decides what a failed look-up means.
//
//   ComponentsUtils::GetRequiredComponent(*this, audioSource);   // at creation
//
// The plain form re-checks that the stored component is still alive (a destroyed component
// counts as empty); the InChildren and InParent forms only check whether the field was ever set,
// so a stale reference there stays in place.
#include "engine/core/Component.h"
#include "engine/core/Object.h"

namespace ORV::UvelToolkit {

class ComponentsUtils {
public:
    /// The T on the same scene object as `parent`, or null.
    template <class T>
    static T* GetRequiredComponent(const engine::Component& parent) {
        return parent.GetSceneObject().Find<T>();
    }

    /// Keeps a living component in the field (true); otherwise stores the look-up on `parent`'s
    /// object, null included, and returns whether it found one.
    template <class T>
    static bool GetRequiredComponent(const engine::Component& parent, engine::Ref<T>& componentToFind) {
        if (componentToFind.Get()) return true;
        componentToFind = GetRequiredComponent<T>(parent);
        return componentToFind.Get() != nullptr;
    }

    /// Keeps whatever the field was set to (true); otherwise stores the search of `parent`'s
    /// object and its descendants (the object first, depth first, active objects only).
    template <class T>
    static bool GetRequiredComponentInChildren(const engine::Component& parent, engine::Ref<T>& componentToFind) {
        if (componentToFind.IsAssigned()) return true;
        componentToFind = parent.GetSceneObject().FindInDescendants<T>(false);
        return componentToFind.Get() != nullptr;
    }

    /// As GetRequiredComponentInChildren, searching the object and then its ancestors.
    template <class T>
    static bool GetRequiredComponentInParent(const engine::Component& parent, engine::Ref<T>& componentToFind) {
        if (componentToFind.IsAssigned()) return true;
        componentToFind = parent.GetSceneObject().FindInAncestors<T>(false);
        return componentToFind.Get() != nullptr;
    }
};

}  // namespace ORV::UvelToolkit
