#pragma once
// Rumble of the first connected game controller: the desktop's haptics.
// Needs SDL's game-controller subsystem to be initialised (the windowed program does it); without
// it, or without a controller, nothing happens and the calls return false. Not an error.
#include <cstdint>

namespace engine {

/// Rumbles both motors at `strength` (0..1) for `milliseconds`, replacing any rumble in progress.
/// True when a controller took it.
bool RumbleGamepad(float strength, uint32_t milliseconds);
/// Stops a rumble in progress.
void StopGamepadRumble();

}  // namespace engine
