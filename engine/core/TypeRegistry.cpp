#include "engine/core/TypeRegistry.h"

#include "engine/core/Transform.h"

namespace engine {

TypeRegistry& TypeRegistry::Instance() {
    static TypeRegistry registry;
    return registry;
}

const ComponentType* TypeRegistry::Find(const std::type_info& info) const {
    auto it = byType.find(std::type_index(info));
    return it == byType.end() ? nullptr : it->second.get();
}

const ComponentType* TypeRegistry::Find(std::string_view name) const {
    auto it = byName.find(std::string(name));
    return it == byName.end() ? nullptr : it->second;
}

ComponentType& TypeRegistry::Add(ComponentType type) {
    auto key = std::type_index(*type.info);
    auto& slot = byType[key];
    if (slot) {
        byName.erase(slot->name);
        *slot = std::move(type);
    } else {
        slot = std::make_unique<ComponentType>(std::move(type));
    }
    byName[slot->name] = slot.get();
    return *slot;
}

const AssetType* TypeRegistry::FindAsset(const std::type_info& info) const {
    auto it = assetsByType.find(std::type_index(info));
    return it == assetsByType.end() ? nullptr : it->second.get();
}

const AssetType* TypeRegistry::FindAsset(std::string_view name) const {
    auto it = assetsByName.find(std::string(name));
    return it == assetsByName.end() ? nullptr : it->second;
}

AssetType& TypeRegistry::AddAsset(AssetType type) {
    auto key = std::type_index(*type.info);
    auto& slot = assetsByType[key];
    if (slot) {
        assetsByName.erase(slot->name);
        *slot = std::move(type);
    } else {
        slot = std::make_unique<AssetType>(std::move(type));
    }
    assetsByName[slot->name] = slot.get();
    return *slot;
}

void RegisterCoreTypes() { TypeRegistry::Instance().Register<Transform>("Transform"); }

}  // namespace engine
