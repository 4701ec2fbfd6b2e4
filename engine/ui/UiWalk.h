#pragma once
// The one walk over a canvas that drawing and raycasting share: active objects depth first (the
// draw order: parents before children, siblings in order), rectangles laid out on the way,
// canvas groups folded in, each enabled graphic handed to the visitor with the group state
// above it.
#include <algorithm>
#include <vector>

#include "engine/core/SceneObject.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/RectTransform.h"

namespace engine::ui::detail {

// `parentSize` / `parentPivot`: the frame `o` is laid out in (its parent's rectangle).
template <class F>
void WalkObject(SceneObject& o, GroupState state, Vector2 parentSize, Vector2 parentPivot, F& f) {
    if (!o.IsActiveInScene() || o.IsBeingDestroyed()) return;
    Vector2 size(0.f), pivot(0.5f);
    auto visit = [&](Component& c) {
        if (c.IsBeingDestroyed() || !c.IsEnabled()) return;
        if (auto* g = dynamic_cast<Graphic*>(&c)) f(*g, state);
    };
    if (RectTransform* rt = RectTransform::Of(o)) {
        // The usual case: the rectangle knows its object's UI parts without casting.
        const RectTransform::Parts& parts = rt->UiParts();
        size = rt->ApplyLayoutIn(parentSize, parentPivot);
        const Canvas* c = parts.canvas.Get();
        pivot = c && c->IsEnabled() && c->IsRootCanvas() ? Vector2(0.5f) : rt->pivot;
        if (const CanvasGroup* g = parts.group.Get(); g && g->IsEnabled() && !g->IsBeingDestroyed()) state = g->Apply(state);
        if (parts.moreGraphics) {
            for (size_t i = 0; i < o.ComponentCount(); ++i) visit(o.ComponentAt(i));
        } else {
            for (int i = 0; i < parts.graphicCount; ++i)
                if (Graphic* g = parts.graphics[i].Get()) visit(*g);
        }
    } else {
        if (Canvas* c = o.Find<Canvas>()) {
            if (c->IsRootCanvas()) c->ApplyPlacement();
            size = c->CanvasSize();
        }
        if (const CanvasGroup* g = o.Find<CanvasGroup>(); g && g->IsEnabled()) state = g->Apply(state);
        for (size_t i = 0; i < o.ComponentCount(); ++i) visit(o.ComponentAt(i));
    }
    for (size_t i = 0; i < o.ChildCount(); ++i) WalkObject(o.Child(i), state, size, pivot, f);
}

/// Every graphic under the root canvas `canvas`, in draw order, inside a layout scope.
template <class F>
void WalkCanvas(Canvas& canvas, F&& f) {
    LayoutScope scope;
    SceneObject& o = canvas.GetSceneObject();
    const GroupState above = o.Parent() ? CanvasGroup::Resolve(*o.Parent()) : GroupState{};
    WalkObject(o, above, canvas.CanvasSize(), Vector2(0.5f), f);
}

/// The enabled root canvases of `scene` in draw order (ascending sort order, then enabling
/// order), into `out` (cleared). Insertion sort: few canvases, and no temporary buffer.
inline void SortedRootCanvases(const Scene* scene, std::vector<Canvas*>& out) {
    out.clear();
    for (Canvas* c : Canvas::Enabled())
        if (c->GetScene() == scene && c->IsEnabledInScene() && c->IsRootCanvas()) out.push_back(c);
    for (size_t i = 1; i < out.size(); ++i)
        for (size_t j = i; j > 0 && out[j - 1]->sortOrder > out[j]->sortOrder; --j) std::swap(out[j - 1], out[j]);
}

}  // namespace engine::ui::detail
