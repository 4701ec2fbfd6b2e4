#pragma once
// A game controller made up through SDL's virtual joysticks: every standard axis and button,
// announced and read as a plugged-in one. SDL's controller subsystem must be started first.
#include <SDL.h>

namespace tr::test {

/// Plugs one in; `rumble` (may be null) gets its rumble calls with `userdata`. Returns its device
/// index, negative with SDL_GetError() when SDL refuses.
inline int AttachVirtualController(int(SDLCALL* rumble)(void*, Uint16, Uint16) = nullptr, void* userdata = nullptr) {
    SDL_VirtualJoystickDesc desc{};
    desc.version = SDL_VIRTUAL_JOYSTICK_DESC_VERSION;
    desc.type = SDL_JOYSTICK_TYPE_GAMECONTROLLER;
    desc.naxes = SDL_CONTROLLER_AXIS_MAX;
    desc.nbuttons = SDL_CONTROLLER_BUTTON_MAX;
    desc.name = "test pad";
    desc.userdata = userdata;
    desc.Rumble = rumble;
    return SDL_JoystickAttachVirtualEx(&desc);
}

}  // namespace tr::test
