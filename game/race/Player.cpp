/*
 * Passes a touch to the drag handler when one is set; the walker is then neither steered nor
 * stopped from here. Otherwise the joystick turns the finger's position into a direction and
 * strength for the walker. Lifting and cancelling share Release and differ only in what the drag
 * handler is told.
 */
#include "game/race/Player.h"

void Player::InputDown(engine::Vector3 screenPosition) {
    if (Character* c = charac.Get()) c->wantToLoseRope = false;
    if (JoystickController* j = joystick.Get()) j->ResetMove(screenPosition);
    if (DragInput* drag = dragInput.Get()) drag->InputDown(screenPosition);
}

void Player::InputMove(engine::Vector3 screenPosition) {
    if (DragInput* drag = dragInput.Get()) {
        drag->InputMove(screenPosition);
        return;
    }
    Character* c = charac.Get();
    JoystickController* j = joystick.Get();
    Walker* w = c ? c->walker.Get() : nullptr;
    if (!w || !j) return;
    const JoystickController::Move move = j->GetMove(screenPosition);
    const PlayerDef& def = GetCoreDef()->player;
    // A cable that cannot be lost yet counts as absent, so maxMoveSpeed applies until canLoseRope
    // is set.
    const bool cableInPlace = c->rope && c->canLoseRope;
    w->InputMove(engine::Vector3(move.direction.x, move.direction.y, 0.f), move.ratio,
                 cableInPlace ? def.maxMoveSpeedWithCable : def.maxMoveSpeed);
}

void Player::Release(bool cancelled) {
    Character* c = charac.Get();
    if (DragInput* drag = dragInput.Get()) {
        if (cancelled) drag->InputCancel();
        else drag->InputUp();
    } else if (Walker* w = c ? c->walker.Get() : nullptr) {
        w->StopMove();
    }
    // This is only a request, made after a cancelled touch too; the next InputDown withdraws it.
    if (c && GetCoreDef()->player.loseCableOnRelease) c->wantToLoseRope = true;
}

void Player::InputUp() { Release(false); }
void Player::InputCancel() { Release(true); }
