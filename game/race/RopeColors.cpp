// The colour look-up by name and the painting of renderers and particle systems with a colour
// definition.
//
// Painting swaps shared materials: every object of one colour and type ends up drawing with the
// definition's own material object, never with a copy.
#include "game/race/RopeColors.h"

#include "engine/core/Log.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/ParticleSystem.h"
#include "game/core/CoreDef.h"

namespace {

/// The red, green and blue of `rgb` with the alpha of `alphaFrom`.
engine::Color RgbAddAlpha(const engine::Color& rgb, const engine::Color& alphaFrom) {
    return {rgb.r, rgb.g, rgb.b, alphaFrom.a};
}

engine::Material* MaterialOf(const RopeColors& def, RopeColors::Type type, bool& known) {
    known = true;
    switch (type) {
        case RopeColors::Type::Rope: return def.ropeMat.Get();
        case RopeColors::Type::Trigger: return def.triggerMat.Get();
        case RopeColors::Type::Anchor: return def.AnchorMat.Get();
        case RopeColors::Type::RopeCharging: return def.ropeChargingMat.Get();
    }
    known = false;  // a value read from data outside the four
    return nullptr;
}

template <class T>
bool HoldsSomething(const std::vector<engine::Ref<T>>& list) {
    for (const auto& entry : list)
        if (entry) return true;
    return false;
}

}  // namespace

const RopeColors* RopeColors::GetDef(const CoreDef* def, std::string_view color) {
    if (!def) return nullptr;
    for (const RopeColors& entry : def->ropeColors)
        if (entry.name == color) return &entry;
    return nullptr;
}

void RopeColors::UpdateMeshes(const CoreDef* coredef, const std::vector<engine::Ref<engine::MeshRenderer>>* renderers,
                              std::string_view color, Type type) {
    if (!renderers) return;
    const RopeColors* def = GetDef(coredef, color);
    // Every name in use must be defined; an undefined one leaves the renderers as they are.
    if (!def && HoldsSomething(*renderers))
        engine::Log::Warning("No rope colour named \"{}\" in the game definition: renderers left unpainted", color);
    UpdateMeshes(renderers, type, def);
}

void RopeColors::UpdateMeshes(const std::vector<engine::Ref<engine::MeshRenderer>>* renderers, Type type,
                              const RopeColors* colorDef) {
    if (!renderers || !colorDef) return;
    for (const auto& entry : *renderers) {
        engine::MeshRenderer* renderer = entry.Get();
        if (!renderer) continue;
        bool known = false;
        engine::Material* material = MaterialOf(*colorDef, type, known);
        if (known) renderer->SetSharedMaterial(material);
    }
}

void RopeColors::UpdateParticles(const CoreDef* coredef, const std::vector<engine::Ref<engine::ParticleSystem>>* particles,
                                 std::string_view color, Type /*type*/) {
    if (!particles) return;
    const RopeColors* def = GetDef(coredef, color);
    if (!def && HoldsSomething(*particles))
        engine::Log::Warning("No rope colour named \"{}\" in the game definition: particle systems left untinted", color);
    UpdateParticles(particles, def);
}

void RopeColors::UpdateParticles(const std::vector<engine::Ref<engine::ParticleSystem>>* particles,
                                 const RopeColors* colorDef) {
    if (!particles || !colorDef) return;
    for (const auto& entry : *particles) {
        engine::ParticleSystem* system = entry.Get();
        if (!system) continue;
        // Each start colour keeps its own alpha; gradients have no plain colour to change, and
        // particles already emitted keep theirs.
        engine::MinMaxColor startColor = system->main.startColor;
        startColor.colorMin = RgbAddAlpha(colorDef->color, startColor.colorMin);
        startColor.colorMax = RgbAddAlpha(colorDef->color, startColor.colorMax);
        startColor.color = RgbAddAlpha(colorDef->color, startColor.color);
        system->main.startColor = startColor;
    }
}
