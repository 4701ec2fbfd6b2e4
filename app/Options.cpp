#include "app/Options.h"

#include <CLI/CLI.hpp>

#include <cstdio>
#include <regex>

namespace app {

std::optional<int> ParseOptions(int argc, char** argv, Options& o) {
    CLI::App cli{"Tether Race: drag your cable from socket to socket and reach the win first."};
    std::string size;
    cli.add_flag("--headless", o.headless, "No window; frame time 1/60 s; as fast as possible");
    cli.add_flag("--autoplay", o.autoplay, "The computer steers the player's racer and presses the screens' buttons");
    cli.add_option("--levels", o.levels, "Stop after N levels have ended; one JSON line per level on stdout")->check(CLI::NonNegativeNumber);
    cli.add_option("--seed", o.seed, "Seed of every clock-seeded generator and of the global random source");
    cli.add_option("--screenshot", o.screenshot, "Write a PNG of the frame at --at seconds of game time, then exit");
    cli.add_option("--at", o.screenshotAt, "Game time of the screenshot, seconds (default 3)")->check(CLI::NonNegativeNumber);
    cli.add_option("--size", size, "Window or picture size WxH (default 540x960)");
    cli.add_option("--data-dir", o.dataDir, "Folder of the saved data (default $XDG_DATA_HOME/tether-race)");
    cli.add_option("--assets", o.assetsDir, "Folder of the content pack (default: assets)");
    cli.add_option("--lang", o.lang, "Language code, e.g. en, fr (default: the system's)");
    cli.add_option("--log-level", o.logLevel, "info, warning, error or off")->check(CLI::IsMember({"info", "warning", "error", "off"}));
    cli.add_flag("--dev", o.dev, "Development mode: debug panel unlocked, editor keys");
    cli.add_flag("--validate", o.validate, "Check every asset and template, print each problem, exit 1 if any");
    cli.add_option("--gallery", o.galleryDir, "Render every section template to PNG files in DIR");
    cli.add_option("--frames", o.frames, "Stop after N frames")->check(CLI::NonNegativeNumber);
    cli.add_flag("--version", o.version, "Print the version and exit");
    try {
        cli.parse(argc, argv);
    } catch (const CLI::ParseError& e) {
        return cli.exit(e);
    }
    if (!size.empty()) {
        std::smatch m;
        static const std::regex re(R"((\d{2,5})x(\d{2,5}))");
        if (!std::regex_match(size, m, re)) {
            std::fprintf(stderr, "--size: expected WxH, e.g. 540x960 (got \"%s\")\n", size.c_str());
            return 2;
        }
        o.width = std::stoi(m[1]);
        o.height = std::stoi(m[2]);
    }
    return std::nullopt;
}

}  // namespace app
