/*
 * Turns a definition asset into JSON under its "$type" and gives each reference the text a reader
 * resolves, trying ids first, then an asset's own path, then the database; an empty string means
 * the target cannot be named.
 */
#include "engine/assets/AssetWriter.h"

#include "engine/core/TypeRegistry.h"

namespace engine {

std::string AssetWriteContext::NameOf(const Object& target) {
    if (auto it = ids.find(&target); it != ids.end()) return "#" + it->second;
    if (auto* c = dynamic_cast<const Component*>(&target); c && c->GetSceneObjectPtr()) {
        const SceneObject& owner = *c->GetSceneObjectPtr();
        if (auto it = ids.find(&owner); it != ids.end()) {
            const ComponentType* type = c->Type();
            if (!type) return {};
            // "#id.TypeName" reads back as the first component of that type on the object.
            for (size_t i = 0; i < owner.ComponentCount(); ++i) {
                // Only the first component of a type has a name: if object "gate" holds two of one
                // type, the second gives an empty string, since "#gate.TypeName" would read back
                // as the first.
                const Component& other = owner.ComponentAt(i);
                if (typeid(other) != typeid(*c)) continue;
                return &other == c ? "#" + it->second + "." + type->name : std::string();
            }
            return {};
        }
    }
    if (auto* a = dynamic_cast<const Asset*>(&target); a && !a->AssetPath().empty()) return a->AssetPath();
    if (database) return database->PathOf(target);
    return {};
}

Json WriteAsset(const Asset& asset, JsonWriteContext* context) {
    Json out = Json::object();
    const AssetType* type = TypeRegistry::Instance().FindAsset(typeid(asset));
    out["$type"] = type ? type->name : asset.TypeName();
    if (type && type->write) {
        JsonWriter w(out, context);
        type->write(asset, w);
    }
    return out;
}

}  // namespace engine
