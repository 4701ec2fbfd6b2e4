/*
 * Copies the main camera's rotation each frame, ignoring its position, so objects stay parallel to
 * the view.
 */
#include "game/race/FacingCamera.h"

#include "engine/core/Transform.h"
#include "engine/render/Camera.h"

void FacingCamera::OnFrame() {
    if (const engine::Camera* main = engine::Camera::MainIn(GetScene()))
        GetTransform().SetRotation(main->GetTransform().Rotation());
}
