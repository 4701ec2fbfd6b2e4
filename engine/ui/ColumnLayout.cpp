/*
 * Walks the children once with a running offset from the top edge, which ends as the height the
 * rows need.
 */
#include "engine/ui/ColumnLayout.h"

#include "engine/core/SceneObject.h"
#include "engine/ui/RectTransform.h"

namespace engine::ui {

void ColumnLayout::Arrange() {
    Transform& t = GetTransform();
    float top = paddingTop;  // down from the own top edge
    int rows = 0;
    for (size_t i = 0; i < t.ChildCount(); ++i) {
        SceneObject& child = t.Child(i).GetSceneObject();
        RectTransform* rt = RectTransform::Of(child);
        if (!rt || !child.IsSelfActive() || rt->anchorMin.y != rt->anchorMax.y) continue;
        if (rows++ > 0) top += spacing;
        rt->anchorMin.y = rt->anchorMax.y = rt->pivot.y = 1.f;
        // Negative is downwards: with paddingTop 10, spacing 5 and heights 20 and 30, the rows
        // stand at -10 and -35 and `top` ends at 65.
        rt->anchoredPosition.y = -top;
        top += rt->sizeDelta.y;
    }
    RectTransform* own = RectTransform::Of(GetSceneObject());
    if (fitHeight && own && own->anchorMin.y == own->anchorMax.y) own->sizeDelta.y = top + paddingBottom;
}

}  // namespace engine::ui
