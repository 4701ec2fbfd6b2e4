#pragma once
// The section gallery: every section template of the pack, built as a warm-up builds it (seed
// 1), drawn off-screen from high above (the whole section in view, course running up the
// picture) to "<section>_top.png", plus the first section from the player's camera (behind and
// above the start) to "<section>_player.png". The start markers are painted in the racers'
// colours, as when the racers are placed, so the picture reads like the start of a race.
#include <iosfwd>
#include <string>
#include <vector>

#include "engine/assets/AssetDatabase.h"

namespace tools {

struct GalleryOptions {
    int width = 540;
    int height = 960;
    int seed = 1;
    std::string coreDefPath = "defs/core.json";
    /// Only sections whose file path contains this text (empty: all).
    std::string only;
};

/// Renders the gallery into `dir` (created when missing). Writes the path of every picture to
/// `written`. False, with a message on `log`, when the off-screen device cannot start or a
/// section cannot be built or written; pictures already written stay.
bool RenderGallery(engine::AssetDatabase& db, const std::string& dir, const GalleryOptions& options,
                   std::vector<std::string>& written, std::ostream& log);

/// What --gallery DIR does: RenderGallery, then (unless `only` narrows it to some sections) the
/// screens over a warmed-up level (ScreenGallery.h), one line per picture on `out`; exit code 0
/// or 1.
int RunGallery(engine::AssetDatabase& db, const std::string& dir, std::ostream& out, const GalleryOptions& options = {});

}  // namespace tools
