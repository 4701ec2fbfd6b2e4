#include "Toolkit/UI/UIMoveToTarget.h"

#include "Toolkit/Pooling/PoolsManager.h"
#include "engine/core/Time.h"

namespace ORV::UvelToolkit::UI {

engine::ui::RectTransform* UIMoveToTarget::Element() {
    if (!rectTransform) rectTransform = engine::ui::RectTransform::Of(GetSceneObject());
    return rectTransform.Get();
}

void UIMoveToTarget::OnFirstFrame() {
    Element();
    if (autoStart) StartMove();
}

void UIMoveToTarget::StartMove() { StartRoutine(Move()); }

engine::Routine UIMoveToTarget::Move() {
    co_await engine::EndOfFrame();
    co_await engine::WaitSeconds(initialDelay);
    engine::ui::RectTransform* element = Element();
    float remaining = animDuration;
    engine::Vector2 start(0.f), delta(0.f);
    if (element) {
        // Someone may have placed the element through its transform (aligned it over a world
        // point) since the last layout: take that in before reading the anchored position.
        element->LayoutChain();
        start = element->anchoredPosition;
        if (engine::ui::RectTransform* goal = target.Get()) {
            goal->LayoutChain();
            delta = engine::Vector2(goal->GetTransform().LocalPosition()) - start;
        }
    }
    while (remaining > 0.f) {
        remaining -= engine::Time::FrameTime();
        // Past the end by up to one frame on the last step; the curves are read there as they are.
        const float u = 1.f - remaining / animDuration;
        if (element)
            element->anchoredPosition =
                engine::Vector2(start.x + xCurve.Evaluate(u) * delta.x, start.y + yCurve.Evaluate(u) * delta.y);
        co_await engine::EndOfFrame();
    }
    onMoveDone.Invoke();
    if (destroyOnEnd) Pooling::PoolsManager::ReleaseObject(&GetSceneObject());
}

}  // namespace ORV::UvelToolkit::UI
