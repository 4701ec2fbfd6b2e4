#pragma once
// Writing data back as JSON (tools, saving): a writing context that names references the way the
// readers resolve them, and the writer of a whole definition asset.
//   - an object given an id with SetId           -> "#id"
//   - a component of such an object              -> "#id.TypeName" (the first of its type there)
//   - a definition asset loaded from a file      -> its path
//   - a cached template root (or its component)  -> the template's path
// Anything else cannot be named and is written as null.
#include <string>
#include <unordered_map>

#include "engine/assets/AssetDatabase.h"
#include "engine/core/Json.h"

namespace engine {

class AssetWriteContext final : public JsonWriteContext {
public:
    explicit AssetWriteContext(const AssetDatabase* database = nullptr) : database(database) {}

    /// Names `object` "#id" in what is being written.
    void SetId(const SceneObject& object, std::string id) { ids[&object] = std::move(id); }
    std::string NameOf(const Object& target) override;

private:
    const AssetDatabase* database;
    std::unordered_map<const Object*, std::string> ids;
};

/// {"$type": "TypeName", ...fields in declaration order}; an unregistered type is written with
/// its fields unknown (only "$type"), which reading back refuses.
Json WriteAsset(const Asset& asset, JsonWriteContext* context = nullptr);

}  // namespace engine
