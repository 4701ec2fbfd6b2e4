/*
 * Names an asset by its registered dynamic type, or by the C++ type name otherwise.
 */
#include "engine/core/Asset.h"

#include "engine/core/TypeRegistry.h"

namespace engine {

std::string Asset::TypeName() const {
    const AssetType* t = TypeRegistry::Instance().FindAsset(typeid(*this));
    return t ? t->name : typeid(*this).name();
}

}  // namespace engine
