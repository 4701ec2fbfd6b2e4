#pragma once
// Named layers of scene objects and the matrix of layer pairs whose colliders meet.
//
// The table comes from assets/layers.json:
//
//   { "layers": ["Default", "Ground", ...],            // index in the list = layer number, <= 32
//     "collisions": { "Racer": ["Racer", "Wall"], ... } }
//
// An empty string leaves a layer number unnamed. A pair of layers collides when either layer's
// row in "collisions" lists the other; a layer without a row meets only the layers whose rows
// list it. Until a file is loaded the table holds the built-in names with every pair colliding.
// The table is global and read on the main thread; the physics world reads it when a pair of
// colliders first meets, so load it before the colliders are created (or refilter the world).
#include <array>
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
    /// Back to the built-in table.
    static void ResetToDefaults();
};

}  // namespace engine
