/*
 * Eases the camera rig after its target: Setup jumps it there and stores both references, then
 * each physics step damps towards the target and limits the result.
 */
#include "game/race/CamController.h"

#include "engine/core/Time.h"

void CamController::Setup(engine::Transform* target, CameraBorder* border) {
    if (engine::Animator* a = anim.Get()) a->SetBool("IsWin", false);
    GetTransform().SetPosition(engine::Vector3(0.f));
    followTarget = target;
    cameraBorder = border;
    if (target) GetTransform().SetPosition(target->Position());
}

void CamController::OnPhysicsStep() {
    const engine::Transform* target = followTarget.Get();
    if (!target) return;
    engine::Transform& rig = GetTransform();
    engine::Vector3 next = engine::math::SmoothDamp(rig.Position(), target->Position(), posVelocity, smoothTime,
                                                    engine::Time::PhysicsStepTime());
    // Clamped after the damping, so the lag cannot carry the rig past the border.
    if (const CameraBorder* border = cameraBorder.Get()) next = border->Clamp(next, cameraPositionOffsetForBorders);
    rig.SetPosition(next);
}
