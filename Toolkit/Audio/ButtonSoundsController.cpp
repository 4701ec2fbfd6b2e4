/*
 * Hands each click to SFX::Play, which makes a fresh sound object, so quick clicks can overlap.
 */
#include "Toolkit/Audio/ButtonSoundsController.h"

void ButtonSoundsController::OnButtonClick() {
    clickSound.Play(&GetTransform());
}
