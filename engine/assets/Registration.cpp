#include "engine/assets/Registration.h"

#include "engine/core/Transform.h"
#include "engine/core/TypeRegistry.h"

namespace engine {

void RegisterAssetTypes() {
    // Templates refuse a "Transform" entry among their components by its registered type, so
    // that registration must exist even when the caller forgot the core's.
    if (!TypeRegistry::Instance().Find(typeid(Transform))) RegisterCoreTypes();
}

}  // namespace engine
