/*
 * Gathers geometry from a scene or from one object's subtree and bakes it into the navigation mesh
 * this surface holds. Build resolves the agent settings, CollectGeometry fills a NavBuildInput
 * through the recursive CollectFrom, and NavMeshBuilder turns that input into the mesh, which is
 * then registered with NavMesh. The collector list is shared by all surfaces, so adding or
 * removing one affects every later build.
 */
#include "engine/nav/NavMeshSurface.h"

#include <algorithm>
#include <vector>

#include "engine/core/Log.h"
#include "engine/core/Scene.h"
#include "engine/core/SceneObject.h"
#include "engine/core/TypeRegistry.h"
#include "engine/nav/NavBox.h"
#include "engine/nav/NavColliderGeometry.h"
#include "engine/nav/NavMesh.h"

namespace engine {

namespace {

std::vector<NavGeometryCollector>& Collectors() {
    static std::vector<NavGeometryCollector> collectors{&AppendColliderGeometry};
    return collectors;
}

// The range test comes first because shifting a 32-bit value by 32 or more is undefined. Layer 3
// tests bit 8, so a mask of 12 (layers 2 and 3) lets it through.
bool OnLayers(const SceneObject& o, std::uint32_t mask) {
    int layer = o.Layer();
    return layer >= 0 && layer < 32 && (mask & (1u << layer)) != 0;
}

}  // namespace

// Copies the configuration only: the copy starts without the built mesh or its stats and needs its
// own Build.
NavMeshSurface::NavMeshSurface(const NavMeshSurface& other)
    : Component(other),
      agentTypeIndex(other.agentTypeIndex),
      layerMask(other.layerMask),
      collect(other.collect),
      defaultArea(other.defaultArea) {}

void NavMeshSurface::AddGeometryCollector(NavGeometryCollector collector) {
    auto& list = Collectors();
    if (collector && std::find(list.begin(), list.end(), collector) == list.end()) list.push_back(collector);
}

void NavMeshSurface::RemoveGeometryCollector(NavGeometryCollector collector) { std::erase(Collectors(), collector); }

void NavMeshSurface::CollectFrom(const SceneObject& object, NavBuildInput& input) const {
    // An object outside any scene is judged by its own active flag alone. Either return prunes the
    // whole subtree.
    if (!object.IsActiveInScene() && object.GetScene()) return;
    if (!object.IsSelfActive()) return;
    if (OnLayers(object, layerMask)) {
        for (size_t i = 0; i < object.ComponentCount(); ++i) {
            const Component& c = object.ComponentAt(i);
            if (&c == this || !c.IsEnabled() || c.IsBeingDestroyed()) continue;
            // A component that supplies its own geometry is not offered to the collectors, so it
            // is not added twice.
            if (auto* source = dynamic_cast<const NavGeometrySource*>(&c)) {
                source->AppendNavGeometry(input, defaultArea);
                continue;
            }
            // Collectors run in list order, and the first to return true claims the component.
            for (NavGeometryCollector collector : Collectors())
                if (collector(c, input, defaultArea)) break;
        }
    }
    // Children are visited even when this object's layer is masked out, since the mask filters
    // objects one by one.
    for (size_t i = 0; i < object.ChildCount(); ++i) CollectFrom(object.Child(i), input);
}

void NavMeshSurface::CollectGeometry(NavBuildInput& input) const {
    input.Clear();
    // With SCENE chosen but no scene to walk, this falls back to the surface's own subtree.
    if (collect == NavCollect::SCENE && GetScene()) {
        Scene* scene = GetScene();
        for (size_t i = 0; i < scene->RootCount(); ++i) CollectFrom(scene->RootAt(i), input);
    } else {
        CollectFrom(GetSceneObject(), input);
    }
}

bool NavMeshSurface::Build() {
    const NavSettings& project = NavSettings::Project();
    const NavBuildSettings* settings = project.Agent(agentTypeIndex);
    if (!settings) {
        Log::Warning("NavMeshSurface on '{}': no navigation agent type {} (the project has {}); using the first",
                     Name(), agentTypeIndex, project.agents.size());
        settings = project.Agent(0);
    }
    if (!settings) {
        // Drops the mesh of an earlier build, so queries don't keep using it.
        data->Clear();
        Log::Warning("NavMeshSurface on '{}': the project has no navigation agent types", Name());
        return false;
    }
    NavBuildInput input;
    CollectGeometry(input);
    if (input.SkippedCount() > 0)
        Log::Warning("NavMeshSurface on '{}': {} piece(s) of geometry skipped, first: {}", Name(), input.SkippedCount(),
                     input.FirstProblem());
    std::string error;
    // The builder empties the mesh data before it starts, so a failed rebuild loses the previous
    // mesh too.
    bool built = NavMeshBuilder::Build(input, *settings, *data, error, &stats);
    // Registered even when empty, so that a later rebuild needs no extra step.
    NavMesh::Add(*data, this);
    if (!built) Log::Warning("NavMeshSurface on '{}': {}", Name(), error);
    return built;
}

// The emptied mesh stays registered with NavMesh, and the next Build refills the same object.
void NavMeshSurface::Clear() { data->Clear(); }

void RegisterNavTypes() {
    auto& registry = TypeRegistry::Instance();
    registry.Register<NavMeshSurface>("NavMeshSurface");
    registry.Register<NavBox>("NavBox");
    registry.RegisterAsset<NavSettings>("NavSettings");
}

}  // namespace engine
