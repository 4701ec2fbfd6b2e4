#pragma once
// Base of the singleton components. A class X derives from UniqueInstance<X>; the first X created
// in the scene registers itself and everybody reaches it through X::Instance().
//
// Registration happens at creation only and is never cleared: once the registered object is
// destroyed, Instance() reads null (the weak reference has gone empty) until another X is created
// and registers. A second living X logs a warning and is not registered, but still runs its own
// AwakeInstance on its own fields. Deriving classes do their creation-time work in AwakeInstance;
// the creation hook itself is sealed here so that registration always comes first.
#include <string>
#include <typeinfo>

#include "engine/core/Component.h"
#include "engine/core/Log.h"

namespace ORV::UvelToolkit {

/// "ORV::UvelToolkit::Pooling::PoolsManager" for that type: the namespace-qualified name.
std::string QualifiedTypeName(const std::type_info& info);

template <class T>
class UniqueInstance : public engine::Component {
public:
    /// The registered object, or null when none has registered (or it was destroyed). Never
    /// creates one.
    static T* Instance() { return instance.Get(); }

protected:
    UniqueInstance() = default;
    UniqueInstance(const UniqueInstance& other) : engine::Component(other) {}

    /// The deriving class's set-up at creation, after registration. The base does nothing.
    virtual void AwakeInstance() {}

    void OnCreate() final {
        if (instance.Get()) {
            engine::Log::Warning("There is more than one instance of type " + QualifiedTypeName(typeid(T)));
        } else {
            instance = static_cast<T*>(this);
        }
        AwakeInstance();
    }

private:
    // One slot per concrete T.
    static inline engine::Ref<T> instance;
};

}  // namespace ORV::UvelToolkit
