/*
 * Turns SDL events into calls on the current event system, SubmitText for typed characters and
 * SubmitKey for a fixed set of editing keys, and reports whether the event was taken.
 */
#include "engine/ui/SdlTextInput.h"

#include "engine/core/SceneObject.h"
#include "engine/ui/EventSystem.h"

namespace engine::ui {

bool HandleSdlTextEvent(const SDL_Event& e) {
    EventSystem* es = EventSystem::Current();
    if (!es || !es->Selected()) return false;
    if (e.type == SDL_TEXTINPUT) {
        es->SubmitText(e.text.text);
        return true;
    }
    if (e.type != SDL_KEYDOWN) return false;
    switch (e.key.keysym.sym) {
        case SDLK_BACKSPACE: es->SubmitKey(UiKey::BACKSPACE); return true;
        case SDLK_DELETE: es->SubmitKey(UiKey::DELETE); return true;
        case SDLK_LEFT: es->SubmitKey(UiKey::LEFT); return true;
        case SDLK_RIGHT: es->SubmitKey(UiKey::RIGHT); return true;
        case SDLK_HOME: es->SubmitKey(UiKey::HOME); return true;
        case SDLK_END: es->SubmitKey(UiKey::END); return true;
        case SDLK_RETURN:
        case SDLK_KP_ENTER: es->SubmitKey(UiKey::SUBMIT); return true;
        // Letter keys end here too: their characters arrive as separate SDL_TEXTINPUT events.
        default: return false;
    }
}

}  // namespace engine::ui
