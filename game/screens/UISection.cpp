/*
 * Writes a section node's state into its widgets, skipping those left empty; SetLevel switches
 * levelCont on and nothing here switches it off.
 */
#include "game/screens/UISection.h"

#include <string>

#include "engine/core/SceneObject.h"

void UISection::SetLevel(std::int64_t level) {
    if (engine::SceneObject* cont = levelCont.Get()) cont->SetActive(true);
    if (TextWrapper* text = levelTxt.Get()) text->SetText(std::to_string(level));
}

void UISection::Refresh(bool current, bool complete) {
    engine::Animator* a = anim.Get();
    if (!a) return;
    a->SetBool("Current", current);
    a->SetBool("Complete", complete);
}
