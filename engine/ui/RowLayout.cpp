/*
 * Places a row in two passes over the same children: the first sums widths and gaps to find the
 * left edge, the second walks from that edge and writes positions.
 */
#include "engine/ui/RowLayout.h"

#include "engine/core/SceneObject.h"
#include "engine/ui/RectTransform.h"

namespace engine::ui {

void RowLayout::Arrange() {
    Transform& t = GetTransform();
    float width = 0.f;
    int count = 0;
    for (size_t i = 0; i < t.ChildCount(); ++i) {
        const SceneObject& child = t.Child(i).GetSceneObject();
        const RectTransform* rt = RectTransform::Of(child);
        if (!rt || !child.IsSelfActive()) continue;
        width += rt->sizeDelta.x;
        ++count;
    }
    if (count == 0) return;
    width += spacing * static_cast<float>(count - 1);
    // Widths 100 and 50 with spacing 10 make 160, so x starts at -80 and the children's centres
    // land at -30 and 55.
    float x = -width * 0.5f;
    for (size_t i = 0; i < t.ChildCount(); ++i) {
        SceneObject& child = t.Child(i).GetSceneObject();
        RectTransform* rt = RectTransform::Of(child);
        if (!rt || !child.IsSelfActive()) continue;
        rt->anchorMin = rt->anchorMax = rt->pivot = Vector2(0.5f, 0.5f);
        rt->anchoredPosition = Vector2(x + rt->sizeDelta.x * 0.5f, rt->anchoredPosition.y);
        x += rt->sizeDelta.x + spacing;
    }
}

}  // namespace engine::ui
