#pragma once
/// Registers the game's component and definition-asset types with the type registry.
void RegisterGameTypes();
