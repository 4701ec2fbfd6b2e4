#pragma once
// The scene's navigation: static path and position queries over every registered mesh.
// Surfaces register their mesh when they build it; a mesh leaves the registry when it is
// destroyed. Meshes are searched newest first, and a mesh whose owning component is inactive,
// disabled or being destroyed is skipped, so a section torn down and rebuilt in the same
// frame never answers with its old mesh.
#include <cstdint>

#include "engine/core/Object.h"
#include "engine/nav/NavMeshData.h"
#include "engine/nav/NavMeshPath.h"

namespace engine {

class Component;

class NavMesh {
public:
    /// Path from `from` to `to` on the newest usable mesh that has `from` within its query
    /// extent. False with an INVALID, empty path when no mesh has `from`, or that mesh does not
    /// have `to` (see NavMeshData::CalculatePath).
    static bool CalculatePath(const Vector3& from, const Vector3& to, std::uint32_t areaMask, NavMeshPath& path);

    /// Nearest point within `maxDistance` of `point` on any usable mesh.
    static bool SamplePosition(const Vector3& point, float maxDistance, NavMeshHit& hit,
                               std::uint32_t areaMask = NAV_ALL_AREAS);

    /// Registers `data` (not owned; it removes itself when destroyed). `owner`, when given, is
    /// the component whose state decides whether the mesh is used. Registering again updates
    /// the owner.
    static void Add(NavMeshData& data, const Component* owner = nullptr);
    static void Remove(const NavMeshData& data);
    static size_t RegisteredCount();
};

}  // namespace engine
