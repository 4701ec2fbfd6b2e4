/*
 * Computes where a UI rectangle sits in its parent and writes that into the scene transform. Size
 * and LocalRect derive their answer by walking up through ParentFrame, while ApplyLayoutIn also
 * updates the transform and must run on parents before children. Inside an open LayoutScope it
 * remembers size and pivot under the scope's stamp, and those two readers use them instead of
 * walking. A root canvas on the same object overrides the layout fields and places itself.
 * World-space queries run LayoutChain first so that the matrices are current.
 */
#include "engine/ui/RectTransform.h"

#include <typeinfo>

#include "engine/core/SceneObject.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Graphic.h"

namespace engine::ui {

namespace {
// The counter only grows and openStamp is 0 while no scope is open, so a stamp left on a rectangle
// by an earlier scope does not match a later one.
std::uint64_t scopeCounter = 0;
std::uint64_t openStamp = 0;
int openScopes = 0;

// Instance ids are never reused, so this changes whenever a component joins or leaves.
std::uint64_t ComponentSignature(const SceneObject& o) {
    std::uint64_t h = o.ComponentCount();
    for (size_t i = 0; i < o.ComponentCount(); ++i)
        h = (h ^ static_cast<std::uint64_t>(o.ComponentAt(i).Id())) * 0x100000001B3ull;
    return h;
}
}  // namespace

RectTransform* RectTransform::Of(const SceneObject& object) {
    // Exact type (RectTransform is final): no walk through the class hierarchies.
    for (size_t i = 0; i < object.ComponentCount(); ++i) {
        Component& c = object.ComponentAt(i);
        if (typeid(c) == typeid(RectTransform) && !c.IsBeingDestroyed()) return static_cast<RectTransform*>(&c);
    }
    return nullptr;
}

const RectTransform::Parts& RectTransform::UiParts() const {
    if (!GetSceneObjectPtr()) return parts;
    const SceneObject& o = GetSceneObject();
    const std::uint64_t sig = ComponentSignature(o);
    // A stored signature of 0 means nothing has been looked up yet, so it never counts as a match.
    if (sig == partsSignature && partsSignature != 0) return parts;
    parts = Parts{};
    for (size_t i = 0; i < o.ComponentCount(); ++i) {
        Component& c = o.ComponentAt(i);
        if (c.IsBeingDestroyed()) continue;
        if (auto* g = dynamic_cast<Graphic*>(&c)) {
            if (parts.graphicCount < MAX_PART_GRAPHICS) parts.graphics[parts.graphicCount++] = g;
            else parts.moreGraphics = true;
        } else if (auto* cv = dynamic_cast<Canvas*>(&c); cv && !parts.canvas) {
            parts.canvas = cv;
        } else if (auto* cg = dynamic_cast<CanvasGroup*>(&c); cg && !parts.group) {
            parts.group = cg;
        }
    }
    partsSignature = sig;
    return parts;
}

Canvas* RectTransform::OwnRootCanvas() const {
    Canvas* c = UiParts().canvas.Get();
    return c && c->IsEnabled() && !c->IsBeingDestroyed() && c->IsRootCanvas() ? c : nullptr;
}

void RectTransform::ParentFrame(const SceneObject& object, Vector2& size, Vector2& pivotOut) {
    size = Vector2(0.f);
    pivotOut = Vector2(0.5f);
    const SceneObject* parent = object.Parent();
    if (!parent) return;
    if (const RectTransform* rt = RectTransform::Of(*parent)) {
        size = rt->Size();
        pivotOut = rt->pivot;
    } else if (const Canvas* c = parent->Find<Canvas>()) {
        size = c->CanvasSize();
    }
}

LayoutScope::LayoutScope() {
    // Only the outermost scope takes a new stamp; nested ones share it and reuse its sizes.
    if (openScopes++ == 0) openStamp = ++scopeCounter;
}
LayoutScope::~LayoutScope() {
    // Clearing the stamp invalidates every remembered size at once, without visiting the
    // rectangles.
    if (--openScopes == 0) openStamp = 0;
}
std::uint64_t LayoutScope::Current() { return openStamp; }

Vector2 RectTransform::Size() const {
    if (openStamp != 0 && scopeStamp == openStamp) return scopedSize;
    if (!GetSceneObjectPtr()) return sizeDelta;
    if (Canvas* c = OwnRootCanvas()) return c->CanvasSize();
    Vector2 parentSize, parentPivot;
    ParentFrame(GetSceneObject(), parentSize, parentPivot);
    // Anchors 0 to 1 across a parent 800 wide with sizeDelta -20 give 780; equal anchors give
    // sizeDelta alone.
    return parentSize * (anchorMax - anchorMin) + sizeDelta;
}

UiRect RectTransform::LocalRect() const {
    if (openStamp != 0 && scopeStamp == openStamp) return {-scopedPivot * scopedSize, (Vector2(1.f) - scopedPivot) * scopedSize};
    Vector2 s = Size();
    // A root canvas counts as centred whatever its pivot field says. Otherwise size 200 by 100
    // with pivot (0, 0.5) gives (0, -50) to (200, 50).
    Vector2 p = GetSceneObjectPtr() && OwnRootCanvas() ? Vector2(0.5f) : pivot;
    return {-p * s, (Vector2(1.f) - p) * s};
}

Vector2 RectTransform::PivotInParent() const {
    Vector2 parentSize(0.f), parentPivot(0.5f);
    if (GetSceneObjectPtr()) ParentFrame(GetSceneObject(), parentSize, parentPivot);
    // A parent of 800 by 600 with a centred pivot starts at (-400, -300). Both anchors at (0, 1)
    // collapse the box to its top-left corner (-400, 300), and an anchoredPosition of (10, -10)
    // then gives (-390, 290).
    const Vector2 parentMin = -parentPivot * parentSize;
    const Vector2 boxMin = parentMin + anchorMin * parentSize;
    const Vector2 boxMax = parentMin + anchorMax * parentSize;
    return boxMin + (boxMax - boxMin) * pivot + anchoredPosition;
}

void RectTransform::ApplyLayout() {
    if (!GetSceneObjectPtr()) return;
    if (Canvas* c = OwnRootCanvas()) {
        c->ApplyPlacement();
        return;
    }
    Vector2 parentSize(0.f), parentPivot(0.5f);
    ParentFrame(GetSceneObject(), parentSize, parentPivot);
    ApplyLayoutIn(parentSize, parentPivot);
}

Vector2 RectTransform::ApplyLayoutIn(Vector2 parentSize, Vector2 parentPivot) {
    if (!GetSceneObjectPtr()) return sizeDelta;
    Vector2 size;
    if (Canvas* c = OwnRootCanvas()) {
        c->ApplyPlacement();
        size = c->CanvasSize();
        Remember(size, Vector2(0.5f));
        return size;
    }
    Transform& t = GetTransform();
    // The written flag keeps the first layout from taking the initial position for a move. Later,
    // if the layout last wrote x 100 and x is now 130, 30 is added to anchoredPosition.
    const Vector3 local = t.LocalPosition();
    // A move of the transform made elsewhere since the last layout becomes part of the
    // anchored position, so the element stays where it was moved.
    if (written && (local.x != writtenLocal.x || local.y != writtenLocal.y))
        anchoredPosition += Vector2(local.x, local.y) - writtenLocal;
    const Vector2 parentMin = -parentPivot * parentSize;
    const Vector2 boxMin = parentMin + anchorMin * parentSize;
    const Vector2 boxMax = parentMin + anchorMax * parentSize;
    const Vector2 target = boxMin + (boxMax - boxMin) * pivot + anchoredPosition;
    // The layout owns x and y only; z is carried over.
    if (local.x != target.x || local.y != target.y) t.SetLocalPosition(Vector3(target, local.z));
    // Has to match what was just set, or the next layout would take this write for an outside move
    // and add it to anchoredPosition.
    writtenLocal = target;
    written = true;
    size = parentSize * (anchorMax - anchorMin) + sizeDelta;
    Remember(size, pivot);
    return size;
}

void RectTransform::Remember(Vector2 size, Vector2 pivotUsed) {
    if (openStamp == 0) return;
    scopedSize = size;
    scopedPivot = pivotUsed;
    scopeStamp = openStamp;
}

void RectTransform::LayoutChain() {
    if (!GetSceneObjectPtr()) return;
    // Goes up before laying out this rectangle, so each ancestor in the chain is placed first. The
    // climb ends at a parent without a rectangle, where a root canvas still gets to place itself.
    if (SceneObject* parent = GetSceneObject().Parent()) {
        if (RectTransform* rt = RectTransform::Of(*parent)) rt->LayoutChain();
        else if (Canvas* c = parent->Find<Canvas>(); c && c->IsRootCanvas()) c->ApplyPlacement();
    }
    ApplyLayout();
}

void RectTransform::GetWorldCorners(Vector3 out[4]) {
    LayoutChain();
    const UiRect r = LocalRect();
    const Matrix4& m = GetTransform().LocalToWorld();
    const Vector2 local[4] = {r.min, {r.min.x, r.max.y}, r.max, {r.max.x, r.min.y}};
    for (int i = 0; i < 4; ++i) out[i] = Vector3(m * Vector4(local[i], 0.f, 1.f));
}

UiRect RectTransform::WorldRect() {
    Vector3 c[4];
    GetWorldCorners(c);
    // Starts from a corner, since a zero rectangle would pull the origin into the bounds. A 100 by
    // 100 square turned by 45 degrees gives bounds about 141 wide.
    UiRect r{Vector2(c[0]), Vector2(c[0])};
    for (int i = 1; i < 4; ++i) {
        r.min = glm::min(r.min, Vector2(c[i]));
        r.max = glm::max(r.max, Vector2(c[i]));
    }
    return r;
}

bool RectTransform::ContainsScreenPoint(Vector2 screenPoint) {
    LayoutChain();
    const Matrix4 inv = glm::inverse(GetTransform().LocalToWorld());
    const Vector3 local = Vector3(inv * Vector4(screenPoint, 0.f, 1.f));
    return LocalRect().Contains(Vector2(local));
}

Canvas* RectTransform::NearestCanvas() const { return FindInAncestors<Canvas>(true); }

}  // namespace engine::ui
