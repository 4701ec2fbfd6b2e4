/*
 * Turns the command line into a filled Options in three stages, and a failure in either of the
 * first two ends it with an exit code. CLI11 parses first, running the validators built here on
 * single values as it goes. Then come the checks CLI11 is not given: the shape and limits of the
 * picture size, the screenshot's file name, and its time against the frame limit. Last, one mode
 * is chosen and options without effect in it are collected as notes, which never refuse the run.
 */
#include "app/Options.h"

#include <CLI/CLI.hpp>

#include <algorithm>
#include <cctype>
#include <charconv>
#include <climits>
#include <cstdio>
#include <string_view>

namespace app {

namespace {

/// Refuses an empty value: `--data-dir ""` must never fall back to the real home folder.
const CLI::Validator NOT_EMPTY([](std::string& value) { return value.empty() ? std::string("must not be empty") : std::string(); },
                               "NOT EMPTY");

/// A whole number from `low` to `high`, with a message a person reads at a glance: `range` says
/// the limits as a person writes them ("0 or more").
CLI::Validator WholeNumber(long long low, long long high, const std::string& range) {
    // The lambda captures by value because the validator is kept by the parser and runs after this
    // function has returned. CLI11 takes an empty string as acceptance and other text as the
    // error.
    return CLI::Validator(
        [low, high, range](std::string& value) -> std::string {
            long long n = 0;
            const char* end = value.data() + value.size();
            auto [ptr, ec] = std::from_chars(value.data(), end, n);
            // The ptr test demands that the whole value was read, so "12x" and "1.5" are refused;
            // from_chars also accepts no leading space or plus sign.
            if (value.empty() || ec == std::errc::invalid_argument || ptr != end) return "\"" + value + "\" is not a whole number";
            // The ec test must stay beside the limits: on overflow from_chars leaves n at 0, so
            // "99999999999999999999" would otherwise pass as 0 wherever 0 is allowed.
            if (ec == std::errc::result_out_of_range || n < low || n > high) return "\"" + value + "\" is out of range: expected " + range;
            return {};
        },
        range);
}

/// A number of seconds from 0 to `high`.
CLI::Validator Seconds(double high) {
    return CLI::Validator(
        [high](std::string& value) -> std::string {
            double s = 0;
            const char* end = value.data() + value.size();
            auto [ptr, ec] = std::from_chars(value.data(), end, s);
            // from_chars reads "nan" without an error, and NaN would slip through both limit
            // comparisons below; s == s is false only for NaN. "inf" gets past this line but fails
            // s > high.
            if (value.empty() || ec != std::errc() || ptr != end || !(s == s)) return "\"" + value + "\" is not a number of seconds";
            if (s < 0 || s > high) return "\"" + value + "\" is out of range: expected 0 to " + std::to_string(static_cast<long long>(high)) + " seconds";
            return {};
        },
        "0 to " + std::to_string(static_cast<long long>(high)) + " s");
}

bool EndsWithPng(std::string_view path) {
    if (path.size() < 4) return false;
    std::string ext(path.substr(path.size() - 4));
    // tolower is undefined for negative values other than EOF, so the lambda takes unsigned char
    // for the sake of non-ASCII bytes in a path.
    std::transform(ext.begin(), ext.end(), ext.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return ext == ".png";
}

/// Seconds as a person writes them: "2", "2.5", "0.0167".
std::string ShortSeconds(double s) {
    char buffer[32];
    std::snprintf(buffer, sizeof buffer, "%.4g", s);
    return buffer;
}

// Returns 1 so that a check can print its reason and leave ParseOptions in a single return
// statement.
int Refuse(const std::string& message) {
    std::fprintf(stderr, "tether-race: %s\n", message.c_str());
    return 1;
}

/// What the command line asks for; options outside their modes are noted.
enum class Mode { VERSION, VALIDATE, GALLERY, PLAY };

const char* ModeFlag(Mode m) {
    switch (m) {
        case Mode::VERSION: return "--version";
        case Mode::VALIDATE: return "--validate";
        case Mode::GALLERY: return "--gallery";
        case Mode::PLAY: return "";
    }
    return "";
}

}  // namespace

// The options are bound to the fields of `o` by reference, so a field whose option is absent keeps
// the value it came in with, and a refused command line may leave `o` partly filled.
std::optional<int> ParseOptions(int argc, char** argv, Options& o) {
    CLI::App cli{"Tether Race: drag your cable from socket to socket and reach the win first."};
    std::string size;
    constexpr double MAX_SECONDS = 24.0 * 3600.0;
    cli.add_flag("--headless", o.headless, "No window; frame time 1/60 s; as fast as possible");
    cli.add_flag("--autoplay", o.autoplay, "The computer steers the player's racer and presses the screens' buttons");
    cli.add_option("--levels", o.levels, "Stop after N levels have ended; one JSON line per level on stdout")->check(WholeNumber(0, INT_MAX, "0 or more"));
    cli.add_option("--level", o.level, "Play from level index N (0: the first level); the saved progress is set to it")
        ->check(WholeNumber(0, LLONG_MAX, "0 or more"));
    cli.add_option("--section", o.section, "Make every level of the section NAME (e.g. Meadow) instead of drawing it")->check(NOT_EMPTY);
    cli.add_option("--seed", o.seed, "Seed of every clock-seeded generator and of the global random source")->check(WholeNumber(INT_MIN, INT_MAX, "-2147483648 to 2147483647"));
    cli.add_option("--screenshot", o.screenshot, "Write a PNG of the frame at --at seconds of game time, then exit")->check(NOT_EMPTY);
    cli.add_option("--at", o.screenshotAt, "Game time of the screenshot, seconds (default 3)")->check(Seconds(MAX_SECONDS));
    cli.add_option("--size", size, "Window or picture size WxH (default 540x960)");
    cli.add_option("--data-dir", o.dataDir, "Folder of the saved data (default $XDG_DATA_HOME/tether-race)")->check(NOT_EMPTY);
    cli.add_option("--assets", o.assetsDir, "Folder of the content pack (default: beside the program, else ../share/tether-race from its folder)")->check(NOT_EMPTY);
    cli.add_option("--lang", o.lang, "Language code, e.g. en, fr (default: the system's)")->check(NOT_EMPTY);
    cli.add_option("--log-level", o.logLevel, "info, warning, error or off")->check(CLI::IsMember({"info", "warning", "error", "off"}));
    cli.add_flag("--dev", o.dev, "Development mode: debug panel unlocked, editor keys");
    cli.add_flag("--validate", o.validate, "Check every asset and template, print each problem, exit 1 if any");
    cli.add_option("--gallery", o.galleryDir, "Render every section template to PNG files in DIR")->check(NOT_EMPTY);
    cli.add_option("--frames", o.frames, "Stop after N frames")->check(WholeNumber(0, LONG_MAX, "0 or more"));
    cli.add_flag("--version", o.version, "Print the version and exit");
    try {
        // Success derives from ParseError in CLI11, so its handler has to come first; otherwise
        // --help would end with 1. For real errors exit() is called to print the message, and its
        // own code is dropped in favour of 1.
        cli.parse(argc, argv);
    } catch (const CLI::Success& e) {
        return cli.exit(e);
    } catch (const CLI::ParseError& e) {
        cli.exit(e);
        return 1;
    }
    // Asks whether the option was given, not whether `size` has text, so an empty value is refused
    // too instead of quietly leaving the default.
    if (cli.count("--size")) {
        const size_t x = size.find('x');
        int w = 0, h = 0;
        const char* end = size.data() + size.size();
        bool ok = x != std::string::npos;
        if (ok) {
            auto rw = std::from_chars(size.data(), size.data() + x, w);
            auto rh = std::from_chars(size.data() + x + 1, end, h);
            // Each number must fill its side of the first 'x' exactly. "540x960" gives 540 and
            // 960; "540x960x2" fails because the height stops at the second 'x', and "x960"
            // because the width has no digits.
            ok = rw.ec == std::errc() && rw.ptr == size.data() + x && rh.ec == std::errc() && rh.ptr == end;
        }
        if (!ok) return Refuse("--size: expected WxH, e.g. 540x960 (got \"" + size + "\")");
        if (w < 16 || h < 16 || w > MAX_PICTURE_SIDE || h > MAX_PICTURE_SIDE)
            return Refuse("--size " + size + ": each side must be 16 to " + std::to_string(MAX_PICTURE_SIDE) + " pixels");
        o.width = w;
        o.height = h;
    }

    // Checks that need several options together.
    if (!o.screenshot.empty() && !EndsWithPng(o.screenshot))
        return Refuse("--screenshot " + o.screenshot + ": screenshots are PNG files, the name must end in .png");
    // A negative frame count means no limit, so nothing is compared. With --frames 60 the run ends
    // at 1 s: --at 1 passes, --at 1.5 is refused. The default time counts as well, so a screenshot
    // without --at needs at least 180 frames for its 3 s. The 1e-6 absorbs float rounding at the
    // boundary.
    if (!o.screenshot.empty() && o.frames >= 0 && o.screenshotAt > o.frames * HEADLESS_FRAME_SECONDS + 1e-6) {
        return Refuse("--at " + ShortSeconds(o.screenshotAt) + " lies after the last frame: --frames " + std::to_string(o.frames) +
                      " ends at " + ShortSeconds(o.frames * HEADLESS_FRAME_SECONDS) + " s of game time");
    }

    // Options that do nothing in the mode chosen: noted once each.
    const Mode mode = o.version ? Mode::VERSION : o.validate ? Mode::VALIDATE : !o.galleryDir.empty() ? Mode::GALLERY : Mode::PLAY;
    struct Use {
        const char* option;
        bool play, gallery;  // where it has an effect (--assets and --log-level work everywhere)
    };
    // Every name here must also be registered with `cli` above, since count() throws for an
    // unknown option and this runs outside the try block. The row order is the order of the notes.
    const Use uses[] = {
        {"--headless", true, false}, {"--autoplay", true, false}, {"--levels", true, false}, {"--level", true, false},
        {"--section", true, false}, {"--seed", true, true},
        {"--screenshot", true, false}, {"--size", true, true}, {"--data-dir", true, false}, {"--lang", true, false},
        {"--dev", true, false}, {"--frames", true, false}, {"--at", true, false}, {"--gallery", false, true},
        {"--validate", false, false},
    };
    for (const Use& u : uses) {
        if (!cli.count(u.option)) continue;
        const bool works = mode == Mode::PLAY ? u.play : mode == Mode::GALLERY ? u.gallery : false;
        // Excuses the option that chose the mode, compared by content through string_view, not by
        // pointer. Version outranks validate, which outranks gallery: --validate with --gallery
        // selects VALIDATE, so --validate is skipped here and --gallery gets the note.
        if (works || u.option == std::string_view(ModeFlag(mode))) continue;  // PLAY: every option counted works
        o.notes.push_back(std::string(u.option) + " does nothing with " + ModeFlag(mode));
    }
    // The table knows only modes, so this dependence of one option on another is tested apart.
    if (mode == Mode::PLAY && cli.count("--at") && o.screenshot.empty()) o.notes.push_back("--at does nothing without --screenshot");
    return std::nullopt;
}

}  // namespace app
