#pragma once
// The program's command line: parsing, the checks that refuse a command line that cannot do
// what it says, and the notes on options that do nothing in the chosen mode.
#include <optional>
#include <string>
#include <vector>

namespace app {

struct Options {
    bool headless = false;
    bool autoplay = false;
    int levels = -1;               // stop after this many ended levels (-1: never)
    std::optional<int> seed;       // seeds clock-seeded generators and the global random source
    std::optional<long long> level;  // level index to play from (written to the saved progress)
    std::string section;           // name of the section every level is made of; empty: drawn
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

    /// One line per option given that does nothing in the chosen mode ("--size does nothing with
    /// --validate"); the program prints each once before it starts.
    std::vector<std::string> notes;
};

/// Widest picture the program accepts on the command line, pixels; a device may allow less, and
/// says so when it is created.
constexpr int MAX_PICTURE_SIDE = 16384;
/// Game time of one headless frame, seconds.
constexpr float HEADLESS_FRAME_SECONDS = 1.f / 60.f;

/// Parses and checks argv. Returns the exit code to stop with (0 after --help; 1 after printing
/// why the command line is refused), or nothing to go on.
std::optional<int> ParseOptions(int argc, char** argv, Options& out);

}  // namespace app
