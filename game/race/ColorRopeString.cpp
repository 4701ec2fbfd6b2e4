/*
 * Repaints the listed renderers and particle systems in one colour, looked up by name or handed
 * over ready-made.
 */
#include "game/race/ColorRopeString.h"

void ColorRopeString::UpdateMeshes() {
    const CoreDef* def = GetCoreDef();
    RopeColors::UpdateMeshes(def, &meshRenderers, color, matType);
    RopeColors::UpdateParticles(def, &particleSystems, color, matType);
}

void ColorRopeString::UpdateMeshesRaw(const RopeColors& colors) {
    // Kept in step so that a later UpdateMeshes() looks up this same colour.
    color = colors.name;
    RopeColors::UpdateMeshes(&meshRenderers, matType, &colors);
    RopeColors::UpdateParticles(&particleSystems, &colors);
}
