#pragma once
// What a navigation surface collects geometry from. A component that knows its own world
// shape implements NavGeometrySource; for component types that cannot depend on this library
// (the physics colliders), a collector function registered with NavMeshSurface does the same
// job from outside.
#include "engine/nav/NavBuildInput.h"

namespace engine {

class Component;

class NavGeometrySource {
public:
    virtual ~NavGeometrySource() = default;
    /// Appends this source's world-space geometry. `defaultArea` is the collecting surface's
    /// area for geometry that names none.
    virtual void AppendNavGeometry(NavBuildInput& input, int defaultArea) const = 0;
};

/// Appends the world-space geometry of `component` if it is of a kind this collector knows;
/// returns true when it was (later collectors are then not asked).
using NavGeometryCollector = bool (*)(const Component& component, NavBuildInput& input, int defaultArea);

}  // namespace engine
