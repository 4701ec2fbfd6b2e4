#pragma once
// Navigation geometry from physics colliders: boxes go in as boxes, spheres and capsules as
// tessellated surfaces. Triggers are left out (they are volumes racers pass through). Every
// NavMeshSurface asks this collector first.
#include "engine/nav/NavBuildInput.h"

namespace engine {

class Component;

/// Appends the world shape of `component` when it is a solid engine::Collider; true if it was
/// a collider (trigger or not), so no other collector is asked.
bool AppendColliderGeometry(const Component& component, NavBuildInput& input, int area);

}  // namespace engine
