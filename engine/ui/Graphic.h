#pragma once
// Base of everything a canvas draws, and the mesh it draws into.
//
// Each frame the UI renderer walks every canvas in draw order and asks each active graphic to
// add its quads to one UiMeshBuilder, in screen pixels; the builder groups consecutive quads that
// share a texture into batches. The builder knows no GL, so geometry can be checked without a
// graphics device. A graphic that draws nothing but takes raycasts (an invisible touch catcher)
// overrides BuildMesh with an empty body; one that filters raycasts overrides AcceptsRaycast.
#include <cstdint>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/render/Drawable.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/RectTransform.h"

namespace engine {
class Font;
}

namespace engine::ui {

struct UiSprite;

/// What a quad samples. Resolved to GL textures by the renderer.
struct UiTextureKey {
    enum class Kind : std::uint8_t { WHITE, FONT, SPRITE };
    Kind kind = Kind::WHITE;
    const void* source = nullptr;  // Font* or UiSprite*
    bool operator==(const UiTextureKey&) const = default;
};

/// How a quad's pixels are shaped in the fragment stage.
struct UiShape {
    Vector2 halfSize{0.f, 0.f};  // pixels, of the full shape the quad belongs to
    float cornerRadius = 0.f;    // pixels; 0: sharp corners
    float radialFill = 2.f;      // fraction of the turn kept (>= 1: no radial cut)
    float radialStart = 0.f;     // radians, direction the fill starts from (0 = +x)
    bool clockwise = true;
};

struct UiVertex {
    Vector2 position;            // screen pixels, bottom-left origin
    Vector2 uv;
    Vector2 local;               // pixels from the shape's centre
    std::uint8_t color[4];
    Vector4 shape;               // half width, half height, corner radius, 1 = alpha texture
    Vector4 fill;                // radial fraction, start angle, clockwise, unused
    float pad = 0.f;             // 64 bytes a vertex: whole cache lines, aligned stores
};
static_assert(sizeof(UiVertex) == 64, "the UI vertex is laid out for 64-byte strides");

/// What the pixels of a batch work out beyond their colour; each costs every pixel of the batch
/// on a CPU rasteriser (it runs both sides of a branch), so a batch pays only for what its quads use.
enum UiBatchCuts : std::uint8_t {
    UI_CUT_ROUNDED = 1,  // some quad has rounded corners
    UI_CUT_RADIAL = 2,   // some quad is cut by a radial fill
};

struct UiBatch {
    UiTextureKey texture;
    std::uint32_t firstQuad = 0;
    std::uint32_t quadCount = 0;
    std::uint8_t cuts = 0;  // UiBatchCuts of its quads
    bool opaque = false;    // plain untextured quads of full alpha: drawn without blending
};

class UiMeshBuilder {
public:
    /// Empties the mesh; capacity is kept. Quads wholly outside `screenPixels` (when given) are
    /// left out from then on.
    void Clear(Vector2 screenPixels = Vector2(0.f));
    /// Adds one quad; corners bottom-left, top-left, top-right, bottom-right, in screen pixels.
    /// `locals` are the same corners in pixels from the centre of the shape they belong to.
    /// A quad that could not change a pixel (fully transparent, or off the screen) is left out:
    /// a software rasteriser would still pay for every pixel it covers.
    void AddQuad(const UiTextureKey& texture, const Vector2 corners[4], const Vector2 uvs[4], const Color& color,
                 const UiShape& shape, const Vector2 locals[4]);
    /// The same with a colour per corner, blended across the quad (a gradient).
    void AddQuad(const UiTextureKey& texture, const Vector2 corners[4], const Vector2 uvs[4], const Color colors[4],
                 const UiShape& shape, const Vector2 locals[4]);

    const std::vector<UiVertex>& Vertices() const { return vertices; }
    const std::vector<UiBatch>& Batches() const { return batches; }
    size_t QuadCount() const { return vertices.size() / 4; }

private:
    void Append(const UiTextureKey& texture, const Vector2 corners[4], const Vector2 uvs[4], const std::uint8_t rgba[4][4],
                const UiShape& shape, const Vector2 locals[4]);

    std::vector<UiVertex> vertices;  // 4 per quad
    std::vector<UiBatch> batches;
    Vector2 screen{0.f};  // pixels; 0: nothing is left out
};

/// Where a graphic is drawn: its local-to-screen placement and what it inherits.
struct UiDrawContext {
    Matrix4 toScreen{1.f};       // the graphic's transform, local units to screen pixels
    float pixelsPerUnit = 1.f;   // screen pixels per local unit (uniform scale assumed)
    float groupAlpha = 1.f;      // canvas groups above
    double realTime = 0.0;       // seconds, for blinking carets

    Vector2 ToScreen(Vector2 local) const { return Vector2(toScreen * Vector4(local, 0.f, 1.f)); }
};

class Graphic : public Component, public ColorAnimatable {
public:
    Color color{1.f, 1.f, 1.f, 1.f};
    bool raycastTarget = true;

    Graphic() = default;
    Graphic(const Graphic&) = default;

    template <class V> void Visit(V& v) {
        v("color", color);
        v("raycastTarget", raycastTarget);
    }

    /// Adds this graphic's quads. The base draws its rectangle in its colour.
    virtual void BuildMesh(UiMeshBuilder& mesh, const UiDrawContext& context);
    /// Called for a raycast that falls inside the rectangle; false lets it pass through.
    virtual bool AcceptsRaycast(Vector2 /*screenPoint*/) const { return true; }

    /// The rectangle on the same object (null: the graphic neither draws nor takes raycasts).
    RectTransform* Rect() const { return GetSceneObjectPtr() ? RectTransform::Of(GetSceneObject()) : nullptr; }

    /// Tint set by the widget that uses this graphic (a button's pressed colour); multiplies.
    void SetStateTint(const Color& tint) { stateTint = tint; }
    const Color& StateTint() const { return stateTint; }
    /// Extra alpha set by an owning widget (a toggle's check mark shows only when on).
    void SetOwnerAlpha(float a) { ownerAlpha = a; }
    float OwnerAlpha() const { return ownerAlpha; }
    /// Colour as drawn: colour x tint x owner alpha x `groupAlpha`.
    Color DrawColor(float groupAlpha) const;

    Color AnimatedColor() const override { return color; }
    void SetAnimatedColor(const Color& c) override { color = c; }

protected:
    /// The rectangle `r` (local units) as one quad of `texture` with `uvs`, shaped by `shape`
    /// measured from `shapeRect` (local units), in `c`.
    static void AddRectQuad(UiMeshBuilder& mesh, const UiDrawContext& context, const UiRect& r, const UiRect& shapeRect,
                            const UiTextureKey& texture, const Vector2 uvs[4], const Color& c, UiShape shape);
    /// The same with a colour per corner of `r`: bottom-left, top-left, top-right, bottom-right.
    static void AddRectQuad(UiMeshBuilder& mesh, const UiDrawContext& context, const UiRect& r, const UiRect& shapeRect,
                            const UiTextureKey& texture, const Vector2 uvs[4], const Color colors[4], UiShape shape);

private:
    Color stateTint{1.f, 1.f, 1.f, 1.f};
    float ownerAlpha = 1.f;
};

/// A graphic that draws nothing and takes every raycast over its rectangle: catches touches.
class TouchCatcher : public Graphic {
public:
    TouchCatcher() = default;
    TouchCatcher(const TouchCatcher&) = default;
    template <class V> void Visit(V& v) { Graphic::Visit(v); }
    void BuildMesh(UiMeshBuilder&, const UiDrawContext&) override {}
};

}  // namespace engine::ui
