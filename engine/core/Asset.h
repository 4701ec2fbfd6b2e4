#pragma once
// Base of definition assets: designer-made records loaded from JSON files under assets/ (game
// definitions, progressions, locales, version record, materials...). They are owned by the asset
// database, shared by pointer, and never changed at run time.
#include <string>

#include "engine/core/Object.h"

namespace engine {

class Asset : public Object {
public:
    Asset() = default;
    Asset(const Asset& other) : Object(other), assetPath(other.assetPath) {}
    ~Asset() override = default;

    /// Path relative to the assets folder ("defs/core.json"), empty for records made in code.
    const std::string& AssetPath() const { return assetPath; }
    void SetAssetPath(std::string p) { assetPath = std::move(p); }
    /// Registered type name ("CoreDef"), for messages.
    std::string TypeName() const;

    /// Called once after the fields were read (derived data, checks). Return false with a
    /// message in `error` to reject the asset.
    virtual bool OnLoaded(std::string& /*error*/) { return true; }

private:
    std::string assetPath;
};

}  // namespace engine
