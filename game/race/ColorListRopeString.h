#pragma once
// A list of accepted cable colours, painted with the first of them. Door sockets use it as the
// set of colours that open them: a cable is accepted when its colour name is in `colors`
// (exact comparison).
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/Object.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/ParticleSystem.h"
#include "game/core/CoreBehaviour.h"

class ColorListRopeString : public CoreBehaviour {
public:
    std::vector<std::string> colors{"green"};  // accepted names; the first is painted
    RopeColors::Type matType = RopeColors::Type::Rope;
    std::vector<engine::Ref<engine::MeshRenderer>> meshRenderers;
    std::vector<engine::Ref<engine::ParticleSystem>> particleSystems;

    /// Paints the lists with the first name of `colors`, as ColorRopeString::UpdateMeshes does.
    /// An empty `colors` paints nothing and logs an error. Fails the current callback when no
    /// CoreDefProvider is at or above this object.
    void UpdateMeshes();
    /// Whether `color` is one of `colors` (exact, case-sensitive).
    bool Accepts(std::string_view color) const;
    /// Authoring aid (colour drop-down); nothing at run time.
    std::vector<std::string> GetAllColors() const { return RopeColors::GetList(); }

    template <class V> void Visit(V& v) {
        v("colors", colors);
        v("matType", matType);
        v("meshRenderers", meshRenderers);
        v("particleSystems", particleSystems);
    }

protected:
    void OnCreate() override { UpdateMeshes(); }
};
