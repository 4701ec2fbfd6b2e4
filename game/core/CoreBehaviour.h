#pragma once
// The race components' way to the game definition: a provider high in the scene holds it, and
// every CoreBehaviour below finds it through the nearest provider above. The record comes with
// the base, since every such component reads it.
#include "engine/core/Component.h"
#include "game/core/CoreDef.h"

/// Offers its game definition to every CoreBehaviour at or below its object.
class CoreDefProvider : public engine::Component {
public:
    engine::Ref<CoreDef> coreDef;
    template <class V> void Visit(V& v) { v("coreDef", coreDef); }
};

/// Base of the race's components: finds the game definition through the nearest provider.
class CoreBehaviour : public engine::Component {
public:
    CoreBehaviour() = default;
    CoreBehaviour(const CoreBehaviour& o) : engine::Component(o), coreDef(o.coreDef) {}

protected:
    /// The game definition. Throws engine::CallbackError (which abandons the current callback)
    /// when no provider is found at or above this object.
    CoreDef* GetCoreDef();

private:
    engine::Ref<CoreDef> coreDef;  // cache of the provider's definition
};
