/*
 * Turns rectangles into screen-space quads and groups them into batches for the renderer.
 * Graphic::BuildMesh works out the colour and local rectangle, PlaceRect converts these to pixel
 * corners and shape coordinates, and both AddQuad forms end in UiMeshBuilder::Append, which drops
 * invisible quads and extends or opens a batch. Batches index into the shared vertex array by
 * quad, so the two vectors must be cleared and grown together.
 */
#include "engine/ui/Graphic.h"

#include <cstring>

#include "engine/core/SceneObject.h"

namespace engine::ui {

void UiMeshBuilder::Clear(Vector2 screenPixels) {
    vertices.clear();
    batches.clear();
    screen = screenPixels;
}

namespace {
void ToBytes(const Color& c, std::uint8_t out[4]) {
    const float channels[4] = {c.r, c.g, c.b, c.a};
    // Adding 0.5 rounds to nearest instead of truncating: 0.5 gives 127.5 + 0.5 = 128. The clamp
    // comes first because converting an out-of-range float to a byte is undefined.
    for (int k = 0; k < 4; ++k) out[k] = static_cast<std::uint8_t>(math::Clamp01(channels[k]) * 255.f + 0.5f);
}
}  // namespace

void UiMeshBuilder::AddQuad(const UiTextureKey& texture, const Vector2 corners[4], const Vector2 uvs[4],
                            const Color& color, const UiShape& shape, const Vector2 locals[4]) {
    std::uint8_t rgba[4][4];
    ToBytes(color, rgba[0]);
    for (int i = 1; i < 4; ++i) std::memcpy(rgba[i], rgba[0], 4);
    Append(texture, corners, uvs, rgba, shape, locals);
}

void UiMeshBuilder::AddQuad(const UiTextureKey& texture, const Vector2 corners[4], const Vector2 uvs[4],
                            const Color colors[4], const UiShape& shape, const Vector2 locals[4]) {
    std::uint8_t rgba[4][4];
    for (int i = 0; i < 4; ++i) ToBytes(colors[i], rgba[i]);
    Append(texture, corners, uvs, rgba, shape, locals);
}

void UiMeshBuilder::Append(const UiTextureKey& texture, const Vector2 corners[4], const Vector2 uvs[4],
                           const std::uint8_t rgba[4][4], const UiShape& shape, const Vector2 locals[4]) {
    // Tested on the rounded bytes, so an alpha under half a step of 255 already counts as
    // transparent.
    bool anyAlpha = false, allOpaque = true;
    for (int i = 0; i < 4; ++i) {
        anyAlpha = anyAlpha || rgba[i][3] != 0;
        allOpaque = allOpaque && rgba[i][3] == 255;
    }
    if (!anyAlpha) return;  // every pixel of it would be discarded
    // Compares the bounding box of the corners, which also suits rotated quads: one may be kept
    // although it misses the screen, but none that overlaps it is dropped.
    if (screen.x > 0.f && screen.y > 0.f) {
        Vector2 lo = corners[0], hi = corners[0];
        for (int i = 1; i < 4; ++i) {
            lo = glm::min(lo, corners[i]);
            hi = glm::max(hi, corners[i]);
        }
        if (hi.x <= 0.f || hi.y <= 0.f || lo.x >= screen.x || lo.y >= screen.y) return;
    }
    const bool hasCuts = shape.cornerRadius > 0.f || shape.radialFill < 1.f;
    // Opaque batches are drawn without blending, so one translucent corner or any cut that removes
    // pixels rules a quad out.
    const bool opaque = texture.kind == UiTextureKey::Kind::WHITE && !hasCuts && allOpaque;
    // Taken before the vertices are appended, so it is the index of the quad about to be added.
    const std::uint32_t quad = static_cast<std::uint32_t>(vertices.size() / 4);
    // Only the last batch can be extended, because joining an earlier one would change what is
    // drawn on top. White, font, white therefore gives three batches.
    if (batches.empty() || !(batches.back().texture == texture) || batches.back().opaque != opaque)
        batches.push_back({texture, quad, 0, 0, opaque});
    ++batches.back().quadCount;
    // Cuts accumulate over the batch and do not split it; each quad keeps its own radius and fill
    // in its vertices.
    if (shape.cornerRadius > 0.f) batches.back().cuts |= UI_CUT_ROUNDED;
    if (shape.radialFill < 1.f) batches.back().cuts |= UI_CUT_RADIAL;
    const float alphaTexture = texture.kind == UiTextureKey::Kind::FONT ? 1.f : 0.f;
    const Vector4 shapeParams(shape.halfSize, shape.cornerRadius, alphaTexture);
    const Vector4 fillParams(shape.radialFill, shape.radialStart, shape.clockwise ? 1.f : 0.f, 0.f);
    const size_t base = vertices.size();
    vertices.resize(base + 4);  // grows only while warming up
    // Fetched after the resize, which may move the storage.
    UiVertex* v = vertices.data() + base;
    for (int i = 0; i < 4; ++i) {
        v[i].position = corners[i];
        v[i].uv = uvs[i];
        v[i].local = locals[i];
        for (int k = 0; k < 4; ++k) v[i].color[k] = rgba[i][k];
        v[i].shape = shapeParams;
        v[i].fill = fillParams;
    }
}

Color Graphic::DrawColor(float groupAlpha) const {
    return Color(color.r * stateTint.r, color.g * stateTint.g, color.b * stateTint.b,
                 color.a * stateTint.a * ownerAlpha * groupAlpha);
}

namespace {
/// The screen corners of `r` and the same corners in pixels from the centre of `shapeRect`, whose
/// half size goes into `shape`.
void PlaceRect(const UiDrawContext& context, const UiRect& r, const UiRect& shapeRect, UiShape& shape, Vector2 corners[4],
               Vector2 locals[4]) {
    // Bottom-left, top-left, top-right, bottom-right: the order AddQuad expects, and the one uvs
    // and per-corner colours must follow.
    const Vector2 local[4] = {r.min, {r.min.x, r.max.y}, r.max, {r.max.x, r.min.y}};
    const Vector2 centre = shapeRect.Centre();
    for (int i = 0; i < 4; ++i) {
        corners[i] = context.ToScreen(local[i]);
        // Measured from the centre of the whole shape, not of this quad, so several quads can
        // share one outline. With a shape 100 units wide at 2 pixels per unit, its left edge lies
        // at -100 and halfSize.x is 100.
        locals[i] = (local[i] - centre) * context.pixelsPerUnit;
    }
    shape.halfSize = shapeRect.Size() * 0.5f * context.pixelsPerUnit;
}
}  // namespace

// The shape is taken by value, so PlaceRect can fill in halfSize without changing the caller's
// copy.
void Graphic::AddRectQuad(UiMeshBuilder& mesh, const UiDrawContext& context, const UiRect& r, const UiRect& shapeRect,
                          const UiTextureKey& texture, const Vector2 uvs[4], const Color& c, UiShape shape) {
    Vector2 corners[4], locals[4];
    PlaceRect(context, r, shapeRect, shape, corners, locals);
    mesh.AddQuad(texture, corners, uvs, c, shape, locals);
}

void Graphic::AddRectQuad(UiMeshBuilder& mesh, const UiDrawContext& context, const UiRect& r, const UiRect& shapeRect,
                          const UiTextureKey& texture, const Vector2 uvs[4], const Color colors[4], UiShape shape) {
    Vector2 corners[4], locals[4];
    PlaceRect(context, r, shapeRect, shape, corners, locals);
    mesh.AddQuad(texture, corners, uvs, colors, shape, locals);
}

void Graphic::BuildMesh(UiMeshBuilder& mesh, const UiDrawContext& context) {
    const RectTransform* rt = Rect();
    if (!rt) return;
    const Color c = DrawColor(context.groupAlpha);
    if (c.a <= 0.f) return;
    const UiRect r = rt->LocalRect();
    // V is 1 at the bottom corners and 0 at the top ones, matching the corner order of PlaceRect.
    static const Vector2 UVS[4] = {{0.f, 1.f}, {0.f, 0.f}, {1.f, 0.f}, {1.f, 1.f}};
    AddRectQuad(mesh, context, r, r, UiTextureKey{}, UVS, c, UiShape{});
}

}  // namespace engine::ui
