/*
 * Finds the game definition through the nearest provider and caches it; a null definition is
 * returned as is and looked up again next call.
 */
#include "game/core/CoreBehaviour.h"

#include "engine/core/Errors.h"

CoreDef* CoreBehaviour::GetCoreDef() {
    if (CoreDef* cached = coreDef.Get()) return cached;
    CoreDefProvider* provider = FindInAncestors<CoreDefProvider>(true);
    if (!provider)
        throw engine::CallbackError("Object " + Name() +
                                    " is a CoreBehaviour but not a child of a CoreDefProvider and cannot get a CoreDef reference");
    coreDef = provider->coreDef;
    return coreDef.Get();
}
