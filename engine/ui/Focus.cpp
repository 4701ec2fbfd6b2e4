/*
 * Gathers the pressable widgets of the topmost screen and picks the neighbour that a directional
 * step leads to. CollectFocusables walks the canvases in draw order, filters each graphic through
 * IsFocusable and restarts its list when the screen changes. FocusStep then works only on the
 * centres in that list, so its indices hold until the list is collected again.
 */
#include "engine/ui/Focus.h"

#include <cmath>

#include "engine/core/SceneObject.h"
#include "engine/ui/Selectable.h"
#include "engine/ui/UiWalk.h"

namespace engine::ui {

namespace {

/// The screen `o` belongs to under the root canvas's object `root`.
const SceneObject* ScreenOf(const SceneObject& o, const SceneObject& root) {
    const SceneObject* s = &o;
    while (s->Parent() && s->Parent() != &root) s = s->Parent();
    return s->Parent() == &root ? s : &root;
}

bool IsFocusable(const Graphic& g, const GroupState& state) {
    if (!g.raycastTarget || !state.blocksRaycasts || !state.interactable) return false;
    const Selectable* s = g.GetSceneObject().Find<Selectable>();
    // The cast looks at the actual widget class, so a Selectable that does not also receive clicks
    // is turned away.
    return s && s->IsEnabledInScene() && s->IsInteractable() && dynamic_cast<const PointerClickReceiver*>(s);
}

}  // namespace

void CollectFocusables(const Scene* scene, std::vector<Canvas*>& canvases, std::vector<Focusable>& out) {
    out.clear();
    const SceneObject* topScreen = nullptr;
    detail::SortedRootCanvases(scene, canvases);
    // Draw order: the last screen with a focusable widget is the topmost.
    for (Canvas* canvas : canvases) {
        const SceneObject& root = canvas->GetSceneObject();
        detail::WalkCanvas(*canvas, [&](Graphic& g, const GroupState& state) {
            if (!IsFocusable(g, state)) return;
            SceneObject& o = g.GetSceneObject();
            const SceneObject* screen = ScreenOf(o, root);
            if (screen != topScreen) out.clear();  // a later screen is drawn above the earlier ones
            topScreen = screen;
            // Only the last entry is compared, which relies on the graphics of one object arriving
            // back to back.
            if (!out.empty() && out.back().object.Get() == &o) return;  // a second graphic of the same widget
            const RectTransform* rt = g.Rect();
            const Vector2 local = rt ? rt->LocalRect().Centre() : Vector2(0.f);
            out.push_back({&o, Vector2(o.GetTransform().LocalToWorld() * Vector4(local, 0.f, 1.f))});
        });
    }
}

int FocusStep(const std::vector<Focusable>& list, int from, int stepX, int stepY) {
    // Refusing a zero step also keeps normalize from dividing by zero.
    if (from < 0 || from >= static_cast<int>(list.size()) || (stepX == 0 && stepY == 0)) return -1;
    const Vector2 dir = glm::normalize(Vector2(static_cast<float>(stepX), static_cast<float>(stepY)));
    const Vector2 origin = list[static_cast<size_t>(from)].centre;
    int best = -1;
    float bestScore = 0.f;
    for (size_t i = 0; i < list.size(); ++i) {
        if (static_cast<int>(i) == from) continue;
        const Vector2 d = list[i].centre - origin;
        const float along = glm::dot(d, dir);
        if (along <= 0.5f) continue;  // behind, or level with, the focus
        const float sideways = std::abs(d.x * dir.y - d.y * dir.x);
        // For a step right, a centre at (100, 0) from the focus scores 100 and one at (60, 30)
        // scores 60 + 2 * 30 = 120, so the first wins.
        const float score = along + 2.f * sideways;
        // The strict comparison leaves a tie with the widget drawn earlier.
        if (best < 0 || score < bestScore) {
            best = static_cast<int>(i);
            bestScore = score;
        }
    }
    return best;
}

}  // namespace engine::ui
