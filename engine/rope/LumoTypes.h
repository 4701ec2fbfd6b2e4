#pragma once
// Registration of the rope layer's component and asset types with the type registry.
namespace lumo {

/// Registers Solver, Rope, RopeCursor, ColliderWrapper, RigidBodyWrapper, RopeTube and the
/// RopeBlueprint asset. Safe to call more than once.
void RegisterLumoTypes();

}  // namespace lumo
