/*
 * Paints the listed renderers and particles in the first accepted colour and checks cable colours
 * against the whole list, so later names are accepted without being shown.
 */
#include "game/race/ColorListRopeString.h"

#include <algorithm>

#include "engine/core/Log.h"

void ColorListRopeString::UpdateMeshes() {
    if (colors.empty()) {
        engine::Log::Error("ColorListRopeString on {} lists no colour: nothing painted", Name());
        return;
    }
    const CoreDef* def = GetCoreDef();
    RopeColors::UpdateMeshes(def, &meshRenderers, colors.front(), matType);
    RopeColors::UpdateParticles(def, &particleSystems, colors.front(), matType);
}

bool ColorListRopeString::Accepts(std::string_view color) const {
    return std::find(colors.begin(), colors.end(), color) != colors.end();
}
