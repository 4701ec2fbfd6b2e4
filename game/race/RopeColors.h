#pragma once
// A cable colour as the game definition lists it, and the painting of renderers and particle
// systems with one. Everything of one colour shares the definition's material objects.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/Math.h"
#include "engine/core/Object.h"
#include "engine/render/Material.h"

class CoreDef;
namespace engine {
class MeshRenderer;
class ParticleSystem;
}  // namespace engine

/// One cable colour: its name (the key used everywhere), its tint and its materials.
struct RopeColors {
    enum class Type : std::int32_t { Rope = 0, Trigger = 1, Anchor = 2, RopeCharging = 3 };

    /// The first entry of def->ropeColors named exactly `color` (case-sensitive); null when
    /// there is none or `def` is null.
    static const RopeColors* GetDef(const CoreDef* def, std::string_view color);
    /// Looks `color` up and paints as the form below; nothing when `renderers` is null.
    static void UpdateMeshes(const CoreDef* coredef, const std::vector<engine::Ref<engine::MeshRenderer>>* renderers,
                             std::string_view color, Type type);
    /// Switches every non-empty renderer to the shared material `type` selects of `colorDef`.
    static void UpdateMeshes(const std::vector<engine::Ref<engine::MeshRenderer>>* renderers, Type type,
                             const RopeColors* colorDef);
    /// Looks `color` up and tints as the form below; nothing when `particles` is null.
    static void UpdateParticles(const CoreDef* coredef, const std::vector<engine::Ref<engine::ParticleSystem>>* particles,
                                std::string_view color, Type type);
    /// Sets the red, green and blue of every non-empty system's start colours to `colorDef`'s.
    static void UpdateParticles(const std::vector<engine::Ref<engine::ParticleSystem>>* particles,
                                const RopeColors* colorDef);
    /// Authoring aid (colour drop-downs); nothing at run time.
    static std::vector<std::string> GetList() { return {}; }

    engine::Color color;
    engine::Ref<engine::Material> ropeMat;
    engine::Ref<engine::Material> ropeChargingMat;
    engine::Ref<engine::Material> triggerMat;
    engine::Ref<engine::Material> AnchorMat;
    std::string name;

    template <class V> void Visit(V& v) {
        v("color", color);
        v("ropeMat", ropeMat);
        v("ropeChargingMat", ropeChargingMat);
        v("triggerMat", triggerMat);
        v("AnchorMat", AnchorMat);
        v("name", name);
    }
};
