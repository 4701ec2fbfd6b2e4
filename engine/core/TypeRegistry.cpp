#include "engine/core/TypeRegistry.h"

#include "engine/core/Transform.h"

namespace engine {

TypeRegistry& TypeRegistry::Instance() {
    static TypeRegistry registry;
    return registry;
}

namespace {
// Component types and definition-asset types are kept alike: one owning map by C++ type and one
// index by registered name.
template <class Entry, class ByType>
const Entry* FindByType(const ByType& byType, const std::type_info& info) {
    auto it = byType.find(std::type_index(info));
    return it == byType.end() ? nullptr : it->second.get();
}

template <class Entry, class ByName>
const Entry* FindByName(const ByName& byName, std::string_view name) {
    auto it = byName.find(std::string(name));
    return it == byName.end() ? nullptr : it->second;
}

/// Adds or replaces the entry for `type.info`; a replaced entry's old name is forgotten.
template <class Entry, class ByType, class ByName>
Entry& AddEntry(ByType& byType, ByName& byName, Entry type) {
    auto& slot = byType[std::type_index(*type.info)];
    if (slot) {
        byName.erase(slot->name);
        *slot = std::move(type);
    } else {
        slot = std::make_unique<Entry>(std::move(type));
    }
    byName[slot->name] = slot.get();
    return *slot;
}
}  // namespace

const ComponentType* TypeRegistry::Find(const std::type_info& info) const { return FindByType<ComponentType>(byType, info); }
const ComponentType* TypeRegistry::Find(std::string_view name) const { return FindByName<ComponentType>(byName, name); }
ComponentType& TypeRegistry::Add(ComponentType type) { return AddEntry(byType, byName, std::move(type)); }

const AssetType* TypeRegistry::FindAsset(const std::type_info& info) const { return FindByType<AssetType>(assetsByType, info); }
const AssetType* TypeRegistry::FindAsset(std::string_view name) const { return FindByName<AssetType>(assetsByName, name); }
AssetType& TypeRegistry::AddAsset(AssetType type) { return AddEntry(assetsByType, assetsByName, std::move(type)); }

void RegisterCoreTypes() { TypeRegistry::Instance().Register<Transform>("Transform"); }

}  // namespace engine
