/*
 * Hands a colour name to the marker's colour piece and repaints it, or logs a warning without one.
 */
#include "game/race/StartMarker.h"

#include "engine/core/Log.h"

void StartMarker::Paint(const std::string& colorName) {
    ColorRopeString* piece = color.Get();
    if (!piece) {
        engine::Log::Warning("Start marker {} has no colour piece to paint {}", Name(), colorName);
        return;
    }
    piece->color = colorName;
    piece->UpdateMeshes();
}
