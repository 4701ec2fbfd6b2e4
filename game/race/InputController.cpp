#include "game/race/InputController.h"

#include "Toolkit/UI/UIUtils.h"
#include "engine/platform/Input.h"
#include "game/core/CoreController.h"

void InputController::OnFrame() {
    const bool hasTouch = engine::Input::TouchCount() > 0;
    const engine::Touch touch = hasTouch ? engine::Input::GetTouch(0) : engine::Touch{};
    const engine::Vector2 position = hasTouch ? touch.position : engine::Vector2(0.f, 0.f);
    const engine::Vector3 screen(position.x, position.y, 0.f);
    const CoreController* c = core.Get();
    IInputsListener* listener = c ? c->GetCurrentInputsListener() : nullptr;
    // While a racer listens, a controller's stick steers it and leaves the screens' focus alone.
    engine::Input::SetStickClaimed(listener != nullptr);

    if (hasTouch && touch.phase == engine::TouchPhase::BEGAN) {
        // Every new touch decides afresh, so one that began on a button after a cancelled touch
        // does not inherit the cancelled touch's validity.
        // A stick's touch starts at the screen's centre, not on anything the player aimed at:
        // no button there can block it.
        downValid = touch.fromStick || !ORV::UvelToolkit::UIUtils::IsInputBlocked(position);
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

void InputController::OnDisabled() { engine::Input::SetStickClaimed(false); }
