#include "engine/ui/Canvas.h"

#include <algorithm>
#include <cmath>

#include "engine/core/SceneObject.h"
#include "engine/core/Transform.h"
#include "engine/platform/Input.h"
#include "engine/ui/RectTransform.h"

namespace engine::ui {

namespace {
// UI objects carry a rectangle that remembers their canvas and group; others are searched.
const Canvas* CanvasOn(const SceneObject& o) {
    if (const RectTransform* rt = RectTransform::Of(o)) return rt->UiParts().canvas.Get();
    return o.Find<Canvas>();
}
const CanvasGroup* GroupOn(const SceneObject& o) {
    if (const RectTransform* rt = RectTransform::Of(o)) return rt->UiParts().group.Get();
    return o.Find<CanvasGroup>();
}

std::vector<Canvas*>& EnabledList() {
    static std::vector<Canvas*> list;
    return list;
}
bool screenSizeSet = false;
Vector2 screenSizeOverride{0.f, 0.f};
}  // namespace

void Canvas::SetScreenSize(Vector2 pixels) {
    screenSizeSet = true;
    screenSizeOverride = pixels;
}
void Canvas::ClearScreenSize() { screenSizeSet = false; }
Vector2 Canvas::ScreenSize() { return screenSizeSet ? screenSizeOverride : Input::ScreenSize(); }

const std::vector<Canvas*>& Canvas::Enabled() { return EnabledList(); }

void Canvas::OnEnabled() {
    auto& list = EnabledList();
    if (std::find(list.begin(), list.end(), this) == list.end()) list.push_back(this);
}
void Canvas::OnDisabled() {
    auto& list = EnabledList();
    list.erase(std::remove(list.begin(), list.end(), this), list.end());
}

float Canvas::ScaleFactor() const {
    if (scaleMode == CanvasScaleMode::CONSTANT_PIXEL_SIZE) return scaleFactor > 0.f ? scaleFactor : 1.f;
    const Vector2 screen = ScreenSize();
    if (screen.x <= 0.f || screen.y <= 0.f || referenceResolution.x <= 0.f || referenceResolution.y <= 0.f) return 1.f;
    // Blending the two fits in log space keeps the result the same whichever way the screen
    // deviates from the reference (a linear blend favours the larger ratio).
    const float logW = std::log2(screen.x / referenceResolution.x);
    const float logH = std::log2(screen.y / referenceResolution.y);
    const float m = math::Clamp01(matchWidthOrHeight);
    return std::exp2(logW + (logH - logW) * m);
}

Vector2 Canvas::CanvasSize() const { return ScreenSize() / ScaleFactor(); }

bool Canvas::IsRootCanvas() const {
    if (!GetSceneObjectPtr()) return true;
    for (const SceneObject* o = GetSceneObject().Parent(); o; o = o->Parent()) {
        const Canvas* c = CanvasOn(*o);
        if (c && c->IsEnabled() && !c->IsBeingDestroyed()) return false;
    }
    return true;
}

void Canvas::ApplyPlacement() {
    if (!GetSceneObjectPtr() || !IsRootCanvas()) return;
    Transform& t = GetTransform();
    const float k = ScaleFactor();
    const Vector2 centre = ScreenSize() * 0.5f;
    // Written only on change, so the transforms' change versions stay steady frame to frame.
    if (t.Position() != Vector3(centre, 0.f)) t.SetPosition(Vector3(centre, 0.f));
    if (t.LocalScale() != Vector3(k, k, 1.f)) t.SetLocalScale(Vector3(k, k, 1.f));
    if (t.LocalRotation() != math::Identity()) t.SetLocalRotation(math::Identity());
    // The canvas's own rectangle reads as the screen in canvas units, so code that measures
    // the canvas through its rectangle's fields (size delta, pivot) finds the real figures.
    if (RectTransform* rt = RectTransform::Of(GetSceneObject())) {
        rt->sizeDelta = CanvasSize();
        rt->pivot = Vector2(0.5f);
        rt->anchorMin = rt->anchorMax = Vector2(0.f);
        rt->anchoredPosition = Vector2(0.f);
    }
}

GroupState CanvasGroup::Apply(const GroupState& above) const {
    GroupState s = ignoreParentGroups ? GroupState{} : above;
    s.alpha *= alpha;
    s.interactable = s.interactable && interactable;
    s.blocksRaycasts = s.blocksRaycasts && blocksRaycasts;
    return s;
}

GroupState CanvasGroup::Resolve(const SceneObject& object) {
    // Groups apply top-down, so collect the chain first (bounded depth, on the stack).
    constexpr int MAX_DEPTH = 64;
    const CanvasGroup* chain[MAX_DEPTH];
    int n = 0;
    for (const SceneObject* o = &object; o && n < MAX_DEPTH; o = o->Parent()) {
        const CanvasGroup* g = GroupOn(*o);
        if (!g || !g->IsEnabled() || g->IsBeingDestroyed()) continue;
        chain[n++] = g;
        if (g->ignoreParentGroups) break;
    }
    GroupState s;
    for (int i = n - 1; i >= 0; --i) s = chain[i]->Apply(s);
    return s;
}

}  // namespace engine::ui
