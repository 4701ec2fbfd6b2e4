#pragma once
// The rectangle of a user-interface element, laid out inside its parent's rectangle.
//
// Layout, in the parent's local units (canvas units under a scaled canvas):
//   anchor box   = parent rect corners interpolated by anchorMin / anchorMax
//   size         = anchor box size + sizeDelta
//   pivot point  = anchor box interpolated by `pivot`, plus anchoredPosition
// The element's transform sits at its pivot point (local x, y); its own rect is then
// [-pivot * size, (1 - pivot) * size] in its local space. The root canvas places itself: centre
// of the screen, scaled by the canvas's scale factor, so world space is screen pixels (origin at
// the bottom-left corner, y up, as touches are reported).
//
// The transform stays the source of truth for code that moves elements through it: a change of
// the transform's local x, y made outside the layout (an animator, alignment code) is taken into
// anchoredPosition at the next layout, so both views agree.
#include <cstdint>

#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/core/Transform.h"

namespace engine::ui {

class Canvas;
class CanvasGroup;
class Graphic;

/// An axis-aligned rectangle.
struct UiRect {
    Vector2 min{0.f, 0.f};
    Vector2 max{0.f, 0.f};

    Vector2 Size() const { return max - min; }
    Vector2 Centre() const { return (min + max) * 0.5f; }
    bool Contains(Vector2 p) const { return p.x >= min.x && p.x <= max.x && p.y >= min.y && p.y <= max.y; }
};

class RectTransform final : public Component {
public:
    Vector2 anchorMin{0.5f, 0.5f};       // fractions of the parent rect
    Vector2 anchorMax{0.5f, 0.5f};
    Vector2 pivot{0.5f, 0.5f};           // fraction of the own rect
    Vector2 anchoredPosition{0.f, 0.f};  // parent units, pivot relative to the anchor box
    Vector2 sizeDelta{100.f, 100.f};     // parent units, added to the anchor box size

    RectTransform() = default;
    /// A copy keeps the layout fields; what it found on its object is looked up afresh.
    RectTransform(const RectTransform& o)
        : Component(o), anchorMin(o.anchorMin), anchorMax(o.anchorMax), pivot(o.pivot),
          anchoredPosition(o.anchoredPosition), sizeDelta(o.sizeDelta), writtenLocal(o.writtenLocal),
          written(o.written) {}

    template <class V> void Visit(V& v) {
        v("anchorMin", anchorMin);
        v("anchorMax", anchorMax);
        v("pivot", pivot);
        v("anchoredPosition", anchoredPosition);
        v("sizeDelta", sizeDelta);
    }

    /// Size in own local units (a root canvas: the screen in canvas units).
    Vector2 Size() const;
    /// Own rectangle in local units, relative to the pivot.
    UiRect LocalRect() const;
    /// The pivot point in the parent's local space, from the layout fields.
    Vector2 PivotInParent() const;

    /// Takes in a move of the transform made elsewhere, then writes the layout into the
    /// transform (only when it changed, so the transform's change version stays put).
    /// Parents must be laid out first; LayoutChain() does the whole chain.
    void ApplyLayout();
    /// ApplyLayout from the topmost rectangle down to this one.
    void LayoutChain();
    /// ApplyLayout when the parent's frame is already known (the canvas walk passes it down);
    /// inside a LayoutScope the size is remembered for Size() until the scope ends.
    /// Returns the size.
    Vector2 ApplyLayoutIn(Vector2 parentSize, Vector2 parentPivot);

    /// Corners in world space (screen pixels under a root canvas), after LayoutChain():
    /// bottom-left, top-left, top-right, bottom-right.
    void GetWorldCorners(Vector3 out[4]);
    /// Bounds of the world corners.
    UiRect WorldRect();
    /// Whether a screen point falls inside the rectangle (rotations and scales respected).
    bool ContainsScreenPoint(Vector2 screenPoint);

    /// The nearest canvas on this object or its ancestors, or null.
    Canvas* NearestCanvas() const;

    /// The UI components on this rectangle's object, found again only when the object's
    /// component list changed (walks run every frame; casts through the component list are
    /// what they would otherwise spend their time on). Components may be disabled or being
    /// destroyed: check before use.
    static constexpr int MAX_PART_GRAPHICS = 4;
    struct Parts {
        Ref<Canvas> canvas;
        Ref<CanvasGroup> group;
        Ref<Graphic> graphics[MAX_PART_GRAPHICS];
        int graphicCount = 0;
        bool moreGraphics = false;  // more than MAX_PART_GRAPHICS: walk the components instead
    };
    const Parts& UiParts() const;

    /// The rectangle on `object` (found by its exact type, without casts), or null.
    static RectTransform* Of(const SceneObject& object);

    /// Size and pivot of the rectangle children are laid out in: the parent's rectangle, a
    /// canvas without one, or an empty rect at the parent's origin.
    static void ParentFrame(const SceneObject& object, Vector2& size, Vector2& pivotOut);

private:
    void Remember(Vector2 size, Vector2 pivotUsed);
    Canvas* OwnRootCanvas() const;
    mutable Parts parts;
    mutable std::uint64_t partsSignature = 0;  // of the component list the parts were found in
    Vector2 writtenLocal{0.f, 0.f};  // local x, y the layout last wrote
    bool written = false;
    Vector2 scopedSize{0.f, 0.f};     // size and pivot found by the walk of the open layout scope
    Vector2 scopedPivot{0.5f, 0.5f};
    std::uint64_t scopeStamp = 0;
};

/// While one lives, sizes found by the canvas walk are reused instead of recomputed through the
/// parents (each Size() is otherwise a walk up to the canvas). Open only around a walk that lays
/// out parents before children and changes no layout fields meanwhile. Nests.
class LayoutScope {
public:
    LayoutScope();
    ~LayoutScope();
    LayoutScope(const LayoutScope&) = delete;
    LayoutScope& operator=(const LayoutScope&) = delete;
    /// The stamp of the open scope, or 0 when none is open.
    static std::uint64_t Current();
};

}  // namespace engine::ui
