#pragma once
// Named layers of scene objects and the matrix of layer pairs whose colliders meet: the one layer
// table of the program, read by the physics, the navigation and the asset database alike.
//
// The table comes from the content pack's layers.json:
//
//   { "layers": ["Default", "Walls", ...],           // index in the list = layer number, <= 32
//     "collisions": { "Walls": ["Walls"], ... } }    // optional
//
// An empty string leaves a layer number unnamed. A pair of layers collides when either layer's
// row in "collisions" lists the other; a layer without a row meets only the layers whose rows
// list it. A file without "collisions" lets every pair meet. The engine itself knows only
// "Default" (layer 0), with every pair meeting, until a table is loaded: the game's layers are
// the pack's. The table is global and read on the main thread; the physics world reads it when
// a pair of colliders first meets, so load it before the colliders are created (or refilter the
// world). An asset database over a pack with a layers.json loads it the first time it needs a
// layer name (AssetDatabase::LoadLayers).
#include <concepts>
#include <cstdint>
#include <initializer_list>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/Json.h"

namespace engine {

class Layers {
public:
    static constexpr int MAX_LAYERS = 32;
    static constexpr std::uint32_t ALL = 0xFFFFFFFFu;

    /// Layer number of `name`, or -1 when no layer has this name.
    static int NameToLayer(std::string_view name);
    /// Name of `layer`; empty for an unnamed layer or a number outside [0, 32).
    static const std::string& LayerToName(int layer);

    /// Mask with the bit of every named layer set. Unknown names add nothing and are logged as
    /// a warning.
    static std::uint32_t GetMask(std::initializer_list<std::string_view> names);
    static std::uint32_t GetMask(std::span<const std::string> names);
    template <class... Names>
        requires(sizeof...(Names) > 0 && (std::convertible_to<const Names&, std::string_view> && ...))
    static std::uint32_t GetMask(const Names&... names) {
        return GetMask({std::string_view(names)...});
    }

    /// Whether colliders on layers `a` and `b` meet (solid contact or trigger overlap). Numbers
    /// outside [0, 32) meet nothing.
    static bool Collide(int a, int b);
    /// Bits of the layers that `layer` meets.
    static std::uint32_t CollisionMask(int layer);

    /// Replaces the table with the one in `path`. On failure the table is unchanged, the
    /// problems (file and JSON pointer each) are in `errors` and logged at error level.
    static bool Load(const std::string& path, std::vector<JsonError>* errors = nullptr);
    /// Same from text already read; `fileName` is used in the messages.
    static bool LoadFromText(std::string_view text, const std::string& fileName,
                             std::vector<JsonError>* errors = nullptr);
    /// Checks a parsed layer file without installing it and without logging: appends every
    /// problem to `errors` and returns whether there was none.
    static bool Check(const Json& document, const std::string& fileName, std::vector<JsonError>& errors);
    /// Back to the engine's own table: "Default" alone, every pair meeting.
    static void ResetToDefaults();
};

}  // namespace engine
