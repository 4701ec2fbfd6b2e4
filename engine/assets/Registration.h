#pragma once
namespace engine {
/// Registers the data layer's own types with the TypeRegistry. The data layer defines no
/// component or definition-asset type of its own yet (AnimationCurve is a plain field type, read
/// through its Visit list), so this only makes sure the core types it relies on are present;
/// call it once at start-up with the other libraries' registration functions.
void RegisterAssetTypes();
}  // namespace engine
