#pragma once
// A navigation-mesh surface on a scene object: collects the geometry of the objects on the
// chosen layers (the object itself and its descendants, or the whole scene), builds a mesh with
// one of the project's agent settings, and registers it so that NavMesh's queries use it.
// Building is synchronous and meant for set-up time (a level's warm-up), not the steady frame.
//
// Geometry comes from components on the collected objects: those implementing
// NavGeometrySource (NavBox), solid physics colliders (see NavColliderGeometry.h), and those a
// registered NavGeometryCollector knows. Only active objects and enabled components count.
#include <cstdint>
#include <memory>
#include <string>

#include "engine/core/Component.h"
#include "engine/nav/NavBuildInput.h"
#include "engine/nav/NavGeometrySource.h"
#include "engine/nav/NavMeshBuilder.h"
#include "engine/nav/NavMeshData.h"

namespace engine {

enum class NavCollect : int {
    CHILDREN = 0,  // this object and its descendants
    SCENE = 1,     // every object of the scene
};

class NavMeshSurface : public Component {
public:
    int agentTypeIndex = 0;                 // entry of NavSettings::Project().agents
    std::uint32_t layerMask = 0xFFFFFFFFu;  // bit `1 << layer` of each object collected
    NavCollect collect = NavCollect::CHILDREN;
    int defaultArea = 0;                    // area of geometry that names none (colliders)

    NavMeshSurface() = default;
    /// A copy has the same settings and no mesh.
    NavMeshSurface(const NavMeshSurface& other);

    /// Collects and builds now, replacing the previous mesh. False, with a warning logged and
    /// an empty mesh (paths INVALID), when there is nothing walkable on the layers or the
    /// settings are bad.
    bool Build();
    /// Drops the mesh.
    void Clear();

    /// The collected geometry of this surface, as Build would use it.
    void CollectGeometry(NavBuildInput& input) const;

    const NavMeshData& Data() const { return *data; }
    NavMeshData& Data() { return *data; }
    const NavBuildStats& LastBuildStats() const { return stats; }

    /// Adds a collector asked for every collected component that is no NavGeometrySource.
    static void AddGeometryCollector(NavGeometryCollector collector);
    static void RemoveGeometryCollector(NavGeometryCollector collector);

    template <class V> void Visit(V& v) {
        v("agentTypeIndex", agentTypeIndex);
        v("layerMask", layerMask);
        v("collect", collect);
        v("defaultArea", defaultArea);
    }

private:
    void CollectFrom(const SceneObject& object, NavBuildInput& input) const;

    std::unique_ptr<NavMeshData> data = std::make_unique<NavMeshData>();
    NavBuildStats stats;
};

/// Registers the navigation component types (NavMeshSurface, NavBox) and the settings asset.
void RegisterNavTypes();

}  // namespace engine
