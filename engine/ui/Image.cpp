/*
 * Turns an image's settings into quads and decides whether a pointer hits the drawn part.
 * BuildMesh takes the local rectangle, cuts it to the filled part through FilledRect, derives
 * corner and radial parameters and passes one quad to AddRectQuad, or up to two when a bottom fade
 * is set. Sprite pixels come from a cache filled on first use. The hit test goes through
 * FilledRect as well, so linear gauges are hit where they are drawn.
 */
#include "engine/ui/Image.h"

#include <stb_image.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <memory>

#include "engine/assets/AssetDatabase.h"
#include "engine/core/Log.h"
#include "engine/core/SceneObject.h"

namespace engine::ui {

UiSprite& UiSprite::Get(const std::string& path) {
    // Entries are never erased, so the returned reference, whose address BuildMesh puts in its
    // texture key, stays valid. The key is the path as given: a relative and an absolute path to
    // one file make two entries.
    static std::map<std::string, std::unique_ptr<UiSprite>, std::less<>> cache;
    auto it = cache.find(path);
    if (it != cache.end()) return *it->second;
    auto s = std::make_unique<UiSprite>();
    s->path = path;
    std::filesystem::path file(path);
    if (file.is_relative()) file = AssetDatabase::Main().Root() / file;
    int w = 0, h = 0, channels = 0;
    // The 4 asks stb_image for four channels whatever the file holds, and the copy below relies on
    // it: 64 by 32 pixels give 8192 bytes.
    std::uint8_t* data = path.empty() ? nullptr : stbi_load(file.string().c_str(), &w, &h, &channels, 4);
    if (!data) {
        Log::Error("Sprite \"{}\" cannot be read ({}); images using it draw a plain rectangle", path,
                   path.empty() ? "no path" : stbi_failure_reason());
    } else {
        s->width = w;
        s->height = h;
        s->rgba.assign(data, data + static_cast<size_t>(w) * static_cast<size_t>(h) * 4);
        s->loaded = true;
        stbi_image_free(data);
    }
    UiSprite& ref = *s;
    // Stored even when the read failed, so a bad path costs one attempt and one log line, not one
    // per mesh build.
    cache.emplace(path, std::move(s));
    return ref;
}

namespace {
// Texture rows start at the top of the picture, the rectangle's y grows upwards.
Vector2 UvAt(const UiRect& full, Vector2 p) {
    const Vector2 size = full.Size();
    // A rectangle without width or height would divide by zero here; the fraction falls back to 0.
    const float u = size.x != 0.f ? (p.x - full.min.x) / size.x : 0.f;
    const float v = size.y != 0.f ? (p.y - full.min.y) / size.y : 0.f;
    return {u, 1.f - v};
}
}  // namespace

// Crops the picture rather than squeezing it. With x from -50 to 50 and a fill of 0.25, origin 0
// keeps -50 to -25 with u 0 to 0.25, and origin 1 keeps 25 to 50 with u 0.75 to 1. NONE and RADIAL
// keep the whole rectangle.
void Image::FilledRect(const UiRect& r, UiRect& kept, Vector2 uvs[4]) const {
    kept = r;
    const float f = math::Clamp01(fillAmount);
    if (fillMethod == FillMethod::HORIZONTAL) {
        const float w = r.Size().x * f;
        if (fillOrigin == 1) kept.min.x = r.max.x - w;
        else kept.max.x = r.min.x + w;
    } else if (fillMethod == FillMethod::VERTICAL) {
        const float h = r.Size().y * f;
        if (fillOrigin == 1) kept.min.y = r.max.y - h;
        else kept.max.y = r.min.y + h;
    }
    uvs[0] = UvAt(r, kept.min);
    uvs[1] = UvAt(r, {kept.min.x, kept.max.y});
    uvs[2] = UvAt(r, kept.max);
    uvs[3] = UvAt(r, {kept.max.x, kept.min.y});
}

void Image::BuildMesh(UiMeshBuilder& mesh, const UiDrawContext& context) {
    const RectTransform* rt = Rect();
    if (!rt) return;
    const Color c = DrawColor(context.groupAlpha);
    if (c.a <= 0.f) return;
    if (fillMethod != FillMethod::NONE && fillAmount <= 0.f) return;
    const UiRect r = rt->LocalRect();
    UiRect kept;
    Vector2 uvs[4];
    FilledRect(r, kept, uvs);

    UiShape s;
    UiTextureKey texture;
    switch (shape) {
        case ImageShape::RECT: break;
        case ImageShape::ROUNDED_RECT:
            // Radius 16 on a 100 by 20 rectangle at 2 pixels per unit gives min(16, 10) * 2 = 20.
            s.cornerRadius = std::min(cornerRadius, std::min(r.Size().x, r.Size().y) * 0.5f) * context.pixelsPerUnit;
            break;
        case ImageShape::CIRCLE: s.cornerRadius = std::min(r.Size().x, r.Size().y) * 0.5f * context.pixelsPerUnit; break;
        case ImageShape::SPRITE: {
            UiSprite& sp = UiSprite::Get(sprite);
            if (sp.loaded) texture = {UiTextureKey::Kind::SPRITE, &sp};
            break;
        }
    }
    if (fillMethod == FillMethod::RADIAL) {
        s.radialFill = math::Clamp01(fillAmount);
        // Origins in quarter turns from the bottom, anticlockwise: bottom, right, top, left.
        static const float START[4] = {-math::PI * 0.5f, 0.f, math::PI * 0.5f, math::PI};
        // The mask keeps the index in 0..3 for any value: 5 reads entry 1, -1 reads entry 3.
        s.radialStart = START[static_cast<unsigned>(fillOrigin) & 3u];
        s.clockwise = fillClockwise;
    }
    // A rectangle without height also ends up on the single-quad path, which keeps the division in
    // faded away from zero.
    const float fade = std::min(fadeHeight, r.Size().y);
    if (fade <= 0.f) {
        AddRectQuad(mesh, context, kept, r, texture, uvs, c, s);
        return;
    }
    // Two quads: the band of the fade, its colour interpolated from transparent at the bottom
    // edge, and the rest above it in the plain colour (no pixel pays for the gradient twice).
    const float bandTop = r.min.y + fade;
    auto part = [&](float bottom, float top, float alphaBottom, float alphaTop) {
        if (top <= bottom) return;
        const UiRect piece{{kept.min.x, bottom}, {kept.max.x, top}};
        const Vector2 pieceUvs[4] = {UvAt(r, piece.min), UvAt(r, {piece.min.x, piece.max.y}), UvAt(r, piece.max),
                                     UvAt(r, {piece.max.x, piece.min.y})};
        Color low = c, high = c;
        low.a *= alphaBottom;
        high.a *= alphaTop;
        const Color colors[4] = {low, high, high, low};
        AddRectQuad(mesh, context, piece, r, texture, pieceUvs, colors, s);
    };
    auto faded = [&](float y) { return math::Clamp01((y - r.min.y) / fade); };
    const float bandEnd = std::min(kept.max.y, bandTop);
    // The fade is measured from the full rectangle, not from the filled part. With y from -50 to
    // 50, a fade of 20 and a fill starting at -40, this band runs from -40 to -30 with alpha 0.5
    // to 1. A fill starting at 0 lies above the band, and part drops the quad.
    part(kept.min.y, bandEnd, faded(kept.min.y), faded(bandEnd));
    part(std::max(kept.min.y, bandTop), kept.max.y, 1.f, 1.f);
}

bool Image::AcceptsRaycast(Vector2 screenPoint) const {
    const RectTransform* rt = Rect();
    if (!rt) return false;
    // No layout runs here, so the transform must already be up to date.
    const Matrix4 inv = glm::inverse(GetTransform().LocalToWorld());
    const Vector2 p = Vector2(inv * Vector4(screenPoint, 0.f, 1.f));
    const UiRect r = rt->LocalRect();
    if (shape == ImageShape::CIRCLE) {
        const float radius = std::min(r.Size().x, r.Size().y) * 0.5f;
        if (glm::length(p - r.Centre()) > radius) return false;
    }
    if (fillMethod == FillMethod::HORIZONTAL || fillMethod == FillMethod::VERTICAL) {
        UiRect kept;
        Vector2 uvs[4];
        FilledRect(r, kept, uvs);
        if (!kept.Contains(p)) return false;
    }
    return true;
}

}  // namespace engine::ui
