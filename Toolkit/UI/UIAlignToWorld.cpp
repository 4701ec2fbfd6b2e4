/*
 * Places interface elements over world points: each component fetches its own rectangle before the
 * first frame, then leaves the placing to UIUtils.
 */
#include "Toolkit/UI/UIAlignToWorld.h"

#include "Toolkit/UI/UIUtils.h"
#include "engine/core/SceneObject.h"

namespace ORV::UvelToolkit {

void UIAlignToWorldPosition::AlignNow() { UIUtils::AlignToWorldPosition(targetPosition, rectTransform.Get()); }

void UIAlignToWorldPosition::OnFirstFrame() {
    rectTransform = engine::ui::RectTransform::Of(GetSceneObject());
    AlignNow();
}

void UIAlignToWorldTarget::OnFirstFrame() {
    rectTransform = engine::ui::RectTransform::Of(GetSceneObject());
    if (const engine::Transform* t = target.Get()) UIUtils::AlignToWorldObject(t, rectTransform.Get());
}

void UIAlignToWorldTarget::OnFrame() {
    if (!keepAligned) return;
    // The reference is read again each frame, so a target set or swapped later is followed from
    // then on.
    if (const engine::Transform* t = target.Get()) UIUtils::AlignToWorldObject(t, rectTransform.Get());
}

}  // namespace ORV::UvelToolkit
