#pragma once
// A polyline drawn as a flat strip that turns to face the camera, `width` world units wide.
#include <span>
#include <vector>

#include "engine/render/Drawable.h"

namespace engine {

class LineRenderer : public Drawable, public ColorAnimatable {
public:
    std::vector<Vector3> positions;  // world space, or local to the object when !useWorldSpace
    float width = 0.1f;
    Color color{};
    bool useWorldSpace = true;

    LineRenderer() : Drawable(DrawableKind::LINE) {}
    LineRenderer(const LineRenderer&) = default;

    template <class V> void Visit(V& v) {
        v("positions", positions);
        v("width", width);
        v("color", color);
        v("useWorldSpace", useWorldSpace);
    }

    int PositionCount() const { return static_cast<int>(positions.size()); }
    /// Resizes the point list (new points at the origin); keeps the storage when shrinking.
    void SetPositionCount(int count);
    /// Ignored (with no message: per-frame callers) when `index` is out of range.
    void SetPosition(int index, const Vector3& p);
    Vector3 GetPosition(int index) const;
    void SetPositions(std::span<const Vector3> points);

    Color AnimatedColor() const override { return color; }
    void SetAnimatedColor(const Color& c) override { color = c; }
};

}  // namespace engine
