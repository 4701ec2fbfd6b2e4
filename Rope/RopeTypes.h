#pragma once
// Registration of the Verlet rope components with the type registry.
namespace Rope {

/// Registers Rope, MyRope, MyRopeGraphics, Ruler and RopeBunting. Safe to call more than once.
void RegisterRopeTypes();

}  // namespace Rope
