/*
 * Turns the pointer state of each frame into the animator's visibility flag and moves the hand to
 * the first touch.
 */
#include "game/screens/UIDisplayOnTouch.h"

#include "engine/core/SceneObject.h"
#include "engine/platform/Input.h"

// Puts the flag and the animator in the same state, since OnFrame writes to the animator only when
// the two differ.
void UIDisplayOnTouch::OnFirstFrame() {
    isShown = false;
    if (engine::Animator* hand = humanHandAnim.Get()) hand->SetBool("IsVisible", false);
}

void UIDisplayOnTouch::OnFrame() {
    bool pressed = false;
    const ::CoreDef* def = CoreDef.Get();
    if (def && def->showHumanHand) {
        pressed = engine::Input::PointerHeld();
        // The canvas's world space is screen pixels: the pointer's place is the hand's.
        engine::Animator* hand = humanHandAnim.Get();
        if (hand && engine::Input::TouchCount() > 0) {
            const engine::Vector2 p = engine::Input::GetTouch(0).position;
            hand->GetTransform().SetPosition(engine::Vector3(p, hand->GetTransform().Position().z));
        }
    }
    // If showHumanHand is switched off while the hand is up, pressed stays false and this last
    // change hides it.
    if (pressed == isShown) return;
    if (engine::Animator* hand = humanHandAnim.Get()) hand->SetBool("IsVisible", pressed);
    isShown = pressed;
}
