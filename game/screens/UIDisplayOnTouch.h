#pragma once
// The tutorial hand: when the game definition's showHumanHand is set, a hand picture follows the
// finger and shows while it is down (the animator's bool "IsVisible"); otherwise it stays hidden.
// Used for recording videos of the game.
#include "engine/core/Component.h"
#include "engine/render/anim/Animator.h"
#include "game/core/CoreDef.h"

class UIDisplayOnTouch : public engine::Component {
public:
    engine::Ref<::CoreDef> CoreDef;              // the game definition
    engine::Ref<engine::Animator> humanHandAnim;  // animator of the hand picture
    bool isShown = false;

    template <class V> void Visit(V& v) {
        v("CoreDef", CoreDef);
        v("humanHandAnim", humanHandAnim);
    }

protected:
    void OnFirstFrame() override;
    void OnFrame() override;
};
