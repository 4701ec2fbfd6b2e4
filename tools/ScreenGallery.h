#pragma once
// The screen gallery: the game's main scene run off-screen over a warmed-up level, each screen
// brought up as play brings it up and drawn to "screen_<name>.png": the main menu, the settings,
// the in-game screen during a race, the quit question, victory with and without the multiplier
// gauge, game over with and without the revive offer. A stand-in publisher bridge answers every
// interstitial at once and offers a rewarded video exactly where a picture needs one. The run
// keeps its saved data in a folder of its own, so a designer's progress is never touched.
#include <iosfwd>
#include <string>
#include <vector>

#include "engine/assets/AssetDatabase.h"

namespace tools {

struct ScreenGalleryOptions {
    int width = 540;
    int height = 960;
    int seed = 1;
    std::string mainScene = "scenes/main.json";
};

/// The names of the pictures, in the order they are drawn ("main_menu", "settings", ...).
const std::vector<std::string>& ScreenGalleryNames();

/// Renders the screens into `dir` (created when missing); writes the path of every picture to
/// `written`. False, with a message on `log`, when the device, the scene or a picture fails.
bool RenderScreenGallery(engine::AssetDatabase& db, const std::string& dir, const ScreenGalleryOptions& options,
                         std::vector<std::string>& written, std::ostream& log);

}  // namespace tools
