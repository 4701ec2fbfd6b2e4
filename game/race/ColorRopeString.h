#pragma once
// Paints an object in one cable colour, known by name: its listed renderers take the colour's
// material of type `matType`, its listed particle systems the colour's tint. Sockets, start
// markers, pickups and cables carry one; callers set `color` and call UpdateMeshes() to repaint.
#include <string>
#include <vector>

#include "engine/core/Object.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/ParticleSystem.h"
#include "game/core/CoreBehaviour.h"

class ColorRopeString : public CoreBehaviour {
public:
    std::string color = "green";  // the colour name shown
    std::vector<engine::Ref<engine::MeshRenderer>> meshRenderers;
    std::vector<engine::Ref<engine::ParticleSystem>> particleSystems;
    RopeColors::Type matType = RopeColors::Type::Rope;

    /// Repaints with `color`, looked up in the game definition (see RopeColors::UpdateMeshes).
    /// Fails the current callback when no CoreDefProvider is at or above this object.
    void UpdateMeshes();
    /// Takes `colors` directly: `color` becomes its name, then the lists are painted from it
    /// without a look-up.
    void UpdateMeshesRaw(const RopeColors& colors);
    /// Authoring aid (colour drop-down); nothing at run time.
    std::vector<std::string> GetAllColors() const { return RopeColors::GetList(); }

    template <class V> void Visit(V& v) {
        v("color", color);
        v("meshRenderers", meshRenderers);
        v("particleSystems", particleSystems);
        v("matType", matType);
    }

protected:
    void OnCreate() override { UpdateMeshes(); }
};
