#include "game/race/InputController.h"

#include <vector>

#include "engine/platform/Input.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/Selectable.h"
#include "game/core/CoreController.h"

bool InputController::IsInputBlocked(engine::Vector2 screenPosition) {
    engine::ui::EventSystem* events = engine::ui::EventSystem::Current();
    if (!events) return false;
    // Reused: the check runs on every frame a finger is down.
    static std::vector<engine::ui::RaycastResult> hits;
    events->RaycastAll(screenPosition, hits);
    for (const engine::ui::RaycastResult& hit : hits)
        if (const engine::SceneObject* o = hit.object.Get(); o && o->Find<engine::ui::Button>()) return true;
    return false;
}

void InputController::OnFrame() {
    const bool hasTouch = engine::Input::TouchCount() > 0;
    const engine::Touch touch = hasTouch ? engine::Input::GetTouch(0) : engine::Touch{};
    const engine::Vector2 position = hasTouch ? touch.position : engine::Vector2(0.f, 0.f);
    const engine::Vector3 screen(position.x, position.y, 0.f);
    const CoreController* c = core.Get();
    IInputsListener* listener = c ? c->GetCurrentInputsListener() : nullptr;

    if (hasTouch && touch.phase == engine::TouchPhase::BEGAN) {
        // Every new touch decides afresh, so one that began on a button after a cancelled touch
        // does not inherit the cancelled touch's validity.
        downValid = !IsInputBlocked(position);
        if (downValid && listener) listener->InputDown(screen);
        return;
    }
    if (!downValid || !hasTouch) return;
    if (touch.phase == engine::TouchPhase::MOVED || touch.phase == engine::TouchPhase::STATIONARY) {
        if (listener) listener->InputMove(screen);
    } else if (touch.phase == engine::TouchPhase::ENDED) {
        downValid = false;
        if (listener) listener->InputUp();
    }
}
