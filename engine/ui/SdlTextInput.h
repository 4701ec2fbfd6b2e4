#pragma once
// The window's keyboard for the user interface: the owner of the SDL event loop hands every
// event here (as it does to the input source); typed text and editing keys go to the object
// the current event system has selected (an input field being edited).
#include <SDL_events.h>

namespace engine::ui {

/// True when the event was text or an editing key taken by a selected object.
bool HandleSdlTextEvent(const SDL_Event& event);

}  // namespace engine::ui
