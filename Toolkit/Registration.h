#pragma once
namespace ORV::UvelToolkit {
/// Registers every component type of the toolkit with the engine's type registry (names used by
/// templates and scenes). Call once at start-up, after engine::RegisterCoreTypes().
void RegisterToolkitTypes();
}  // namespace ORV::UvelToolkit
