#include "Toolkit/UI/UIUtils.h"

#include <vector>

#include "Toolkit/UI/UIInputBlocker.h"
#include "engine/core/SceneObject.h"
#include "engine/render/Camera.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/Selectable.h"

namespace ORV::UvelToolkit {

void UIUtils::AlignToWorldPosition(engine::Vector3 targetWorldPosition, engine::ui::RectTransform* uiObjectToAlign) {
    if (!uiObjectToAlign) return;
    const engine::Camera* camera = engine::Camera::Main();
    if (!camera) return;
    const engine::Vector3 v = camera->WorldToViewportPoint(targetWorldPosition);
    if (!(v.z > 0.f)) return;  // behind the camera (or a degenerate view)
    engine::ui::Canvas* canvas = uiObjectToAlign->NearestCanvas();
    engine::ui::RectTransform* r = canvas ? engine::ui::RectTransform::Of(canvas->GetSceneObject()) : nullptr;
    if (!r) return;
    if (canvas->IsRootCanvas()) canvas->ApplyPlacement();  // size delta and placement of this frame's screen
    // Layout is applied lazily: place the parents (and the element, so the move below is taken in
    // as a move of its own) before reading where they stand.
    uiObjectToAlign->LayoutChain();
    const engine::Vector2 s = r->sizeDelta;
    const engine::Vector3 c = r->GetTransform().Position();
    const float k = r->GetTransform().LocalScale().x;
    const engine::Transform* parent = uiObjectToAlign->GetTransform().Parent();
    const engine::Vector3 p = parent ? parent->Position() : engine::Vector3(0.f);
    uiObjectToAlign->GetTransform().SetLocalPosition(engine::Vector3(v.x * s.x - s.x / 2.f - (p.x - c.x) / k,
                                                                     v.y * s.y - s.y / 2.f - (p.y - c.y) / k, 0.f));
}

void UIUtils::AlignToWorldObject(const engine::Transform* worldObject, engine::ui::RectTransform* uiObjectToAlign) {
    if (worldObject) AlignToWorldPosition(worldObject->Position(), uiObjectToAlign);
}

bool UIUtils::IsInputBlocked(engine::Vector2 inputPos) {
    engine::ui::EventSystem* events = engine::ui::EventSystem::Current();
    if (!events) return false;
    static std::vector<engine::ui::RaycastResult> hits;  // main thread; kept between calls
    events->RaycastAll(inputPos, hits);
    for (const engine::ui::RaycastResult& hit : hits) {
        const engine::SceneObject* o = hit.object.Get();
        if (o && (o->Find<engine::ui::Button>() || o->Find<UIInputBlocker>())) return true;
    }
    return false;
}

}  // namespace ORV::UvelToolkit
