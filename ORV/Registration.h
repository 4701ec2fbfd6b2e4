#pragma once
namespace ORV {
/// Registers the publisher bridge's component types with the engine's type registry. Call once
/// at start-up, after the toolkit's.
void RegisterOrvTypes();
}  // namespace ORV
