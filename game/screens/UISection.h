#pragma once
// One node of the in-game screen's section bar: its animator shows whether it is the section
// being raced ("Current") and whether it is behind the player ("Complete"); the first and last
// nodes also carry a level number.
#include <cstdint>

#include "Toolkit/UI/TextWrapper.h"
#include "engine/core/Component.h"
#include "engine/render/anim/Animator.h"

class UISection : public engine::Component {
public:
    engine::Ref<engine::Animator> anim;           // bool parameters "Current" and "Complete"
    engine::Ref<TextWrapper> levelTxt;
    engine::Ref<engine::SceneObject> levelCont;   // holds the level number; shown by SetLevel

    template <class V> void Visit(V& v) {
        v("anim", anim);
        v("levelTxt", levelTxt);
        v("levelCont", levelCont);
    }

    /// Shows levelCont with `level` in decimal.
    void SetLevel(std::int64_t level);
    void Refresh(bool current, bool complete);
    void Setup() {}
};
