// Minimal stand-in, replaced by the camera branch.
#include "game/race/CamController.h"

void CamController::Setup(engine::Transform* target, CameraBorder* border) {
    if (engine::Animator* a = anim.Get()) a->SetBool("IsWin", false);
    followTarget = target;
    cameraBorder = border;
}

void CamController::SetFollowTarget(engine::Transform* target) { followTarget = target; }
