#include "engine/platform/GamepadRumble.h"

#include <SDL.h>

#include <algorithm>

namespace engine {

namespace {

// Held by instance id, not by pointer: SDL closes every controller when its subsystem shuts down,
// and a stored pointer would then dangle.
SDL_JoystickID g_controllerId = -1;

SDL_GameController* FirstController() {
    if (SDL_WasInit(SDL_INIT_GAMECONTROLLER) == 0) return nullptr;
    if (g_controllerId >= 0) {
        if (SDL_GameController* c = SDL_GameControllerFromInstanceID(g_controllerId); c && SDL_GameControllerGetAttached(c))
            return c;
    }
    g_controllerId = -1;
    for (int i = 0; i < SDL_NumJoysticks(); ++i) {
        if (!SDL_IsGameController(i)) continue;
        SDL_JoystickID id = SDL_JoystickGetDeviceInstanceID(i);
        SDL_GameController* c = SDL_GameControllerFromInstanceID(id);
        if (!c) c = SDL_GameControllerOpen(i);  // stays open until SDL shuts the subsystem down
        if (c) {
            g_controllerId = id;
            return c;
        }
    }
    return nullptr;
}

}  // namespace

bool RumbleGamepad(float strength, uint32_t milliseconds) {
    SDL_GameController* c = FirstController();
    if (!c) return false;
    const auto level = static_cast<Uint16>(std::clamp(strength, 0.f, 1.f) * 65535.f);
    return SDL_GameControllerRumble(c, level, level, milliseconds) == 0;
}

void StopGamepadRumble() {
    if (SDL_GameController* c = FirstController()) SDL_GameControllerRumble(c, 0, 0, 0);
}

}  // namespace engine
