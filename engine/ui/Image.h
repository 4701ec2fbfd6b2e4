#pragma once
// A picture: a plain, rounded or round shape in a colour, or a PNG sprite tinted by the colour,
// optionally filled only in part (a gauge): horizontally, vertically or radially, and optionally
// fading out towards its bottom edge (a shade behind a title whose lower edge should not show).
//
// Sprites are PNG files read with stb_image, by absolute path or by path relative to the assets
// folder, cached for the whole run. A sprite that cannot be read logs one error and the image
// draws its plain rectangle instead.
#include <cstdint>
#include <string>
#include <vector>

#include "engine/ui/Graphic.h"

namespace engine::ui {

enum class ImageShape { RECT, ROUNDED_RECT, CIRCLE, SPRITE };
enum class FillMethod { NONE, HORIZONTAL, VERTICAL, RADIAL };

/// A sprite's pixels (RGBA, rows from the top) and its GPU copy.
struct UiSprite {
    std::string path;
    bool loaded = false;
    int width = 0, height = 0;
    std::vector<std::uint8_t> rgba;
    unsigned texture = 0;             // managed by the UI renderer
    std::uint32_t textureGeneration = 0;

    /// The cached sprite for `path` (read on first use).
    static UiSprite& Get(const std::string& path);
};

class Image : public Graphic {
public:
    ImageShape shape = ImageShape::RECT;
    float cornerRadius = 16.f;        // local units, ROUNDED_RECT (at most half the shorter side)
    std::string sprite;               // PNG path, SPRITE
    FillMethod fillMethod = FillMethod::NONE;
    float fillAmount = 1.f;           // 0..1 of the image shown
    int fillOrigin = 0;               // horizontal: 0 left, 1 right; vertical: 0 bottom, 1 top;
                                      // radial: 0 bottom, 1 right, 2 top, 3 left
    bool fillClockwise = true;        // radial
    float fadeHeight = 0.f;           // local units above the bottom edge over which the colour fades
                                      // in from transparent (0: no fade)

    Image() = default;
    Image(const Image&) = default;

    template <class V> void Visit(V& v) {
        Graphic::Visit(v);
        v("shape", shape);
        v("cornerRadius", cornerRadius);
        v("sprite", sprite);
        v("fillMethod", fillMethod);
        v("fillAmount", fillAmount);
        v("fillOrigin", fillOrigin);
        v("fillClockwise", fillClockwise);
        v("fadeHeight", fadeHeight);
    }

    void BuildMesh(UiMeshBuilder& mesh, const UiDrawContext& context) override;
    /// Outside a circle's disc, or in the unfilled part of a gauge, raycasts pass through.
    bool AcceptsRaycast(Vector2 screenPoint) const override;

private:
    /// The part of `r` a horizontal or vertical fill keeps, and its texture coordinates.
    void FilledRect(const UiRect& r, UiRect& kept, Vector2 uvs[4]) const;
};

}  // namespace engine::ui
