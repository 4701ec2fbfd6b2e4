#pragma once
// The Verlet ropes' collider search on the physics layer: the colliders (triggers included, every
// layer) of the current scene's physics world that meet a sphere, reported through the box
// collider on each one's object (the box's instance id, local centre and size, and the world-to-
// local matrix of its transform). Colliders on objects without a box collider are reported with
// `isBox` false.
#include "Rope/Rope.h"

namespace Rope {

/// Makes PhysicsOverlapQuery the default query of every Verlet rope. The program calls this
/// once at start-up, after the physics layer is set up.
void UsePhysicsOverlap();

/// Fills at most `capacity` (and at most 8) hits around `center`; returns how many. 0 without a
/// physics world or for a capacity of 0 or less. Allocates nothing.
int PhysicsOverlapQuery(const Vector3& center, float radius, OverlapHit* out, int capacity);

}  // namespace Rope
