#pragma once
// The program's command line.
#include <optional>
#include <string>

namespace app {

struct Options {
    bool headless = false;
    bool autoplay = false;
    int levels = -1;               // stop after this many ended levels (-1: never)
    std::optional<int> seed;       // seeds clock-seeded generators and the global random source
    std::string screenshot;        // PNG path; empty: none
    float screenshotAt = 3.f;      // seconds of game time
    int width = 540, height = 960;
    std::string dataDir;
    std::string assetsDir;
    std::string lang;
    std::string logLevel = "info";
    bool dev = false;
    bool validate = false;
    std::string galleryDir;
    long frames = -1;              // stop after this many frames (-1: never)
    bool version = false;
};

/// Parses argv. Returns the exit code to stop with (help, bad arguments), or nothing to go on.
std::optional<int> ParseOptions(int argc, char** argv, Options& out);

}  // namespace app
