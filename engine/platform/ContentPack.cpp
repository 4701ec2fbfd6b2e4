/*
 * Picks the content folder by trying candidates in a fixed order and returning at the first that
 * fits, while noting each failure in PackLocation::tried. FindContentPack works only from the
 * PackSearch it is given and reads the disk but not the environment; ProgramFolder can supply its
 * starting folder. DescribeMissingPack then turns the collected failures into one message.
 */
#include "engine/platform/ContentPack.h"

#include <SDL_filesystem.h>
#include <SDL_stdinc.h>

#include <fstream>
#include <iterator>
#include <system_error>

namespace engine {

namespace fs = std::filesystem;

namespace {

// The error_code form does not throw on a file system error; an unreadable path just counts as no
// folder.
bool IsFolder(const fs::path& p) {
    std::error_code ec;
    return fs::is_directory(p, ec);
}

bool HoldsPack(const fs::path& p) {
    std::error_code ec;
    return fs::is_regular_file(p / PACK_PROOF, ec);
}

/// The marker's first line, without surrounding blanks; empty when there is no marker.
std::string ReadMarker(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    if (!in) return {};
    std::string line;
    std::getline(in, line);
    // Trimming also removes the carriage return that binary mode leaves in place: " ../assets \r"
    // gives "../assets".
    const size_t first = line.find_first_not_of(" \t\r\n");
    if (first == std::string::npos) return {};
    const size_t last = line.find_last_not_of(" \t\r\n");
    return line.substr(first, last - first + 1);
}

}  // namespace

PackLocation FindContentPack(const PackSearch& search) {
    PackLocation result;
    auto explicitFolder = [&](const std::string& value, const char* what) {
        if (IsFolder(value)) {
            result.found = true;
            result.folder = value;
        } else {
            result.tried.push_back(std::string(what) + " " + value + " (not a folder)");
        }
        return true;  // an explicit choice ends the search, found or not
    };
    // `how` is the text shown when the folder fails, so the marker's candidate can also say where
    // its name came from.
    auto searched = [&](const fs::path& folder, const std::string& how) {
        if (HoldsPack(folder)) {
            result.found = true;
            result.folder = folder.lexically_normal();
            return true;
        }
        result.tried.push_back(how + " (" + (IsFolder(folder) ? std::string("no ") + PACK_PROOF : "no such folder") + ")");
        return false;
    };

    if (!search.option.empty()) {
        explicitFolder(search.option, "--assets");
        return result;
    }
    if (!search.environment.empty()) {
        explicitFolder(search.environment, PACK_ENVIRONMENT);
        return result;
    }
    const fs::path& bin = search.programFolder;
    if (bin.empty()) {
        result.tried.push_back("the program's folder (the system does not tell it)");
        return result;
    }
    if (searched(bin / "assets", (bin / "assets").string())) return result;

    const fs::path marker = bin / PACK_MARKER;
    const std::string named = ReadMarker(marker);
    if (named.empty()) {
        result.tried.push_back(marker.string() + " (no such file)");
    } else {
        fs::path folder(named);
        // A relative name is taken from the program's folder, not the working directory, so the
        // result does not depend on where the program was started.
        if (folder.is_relative()) folder = bin / folder;
        if (searched(folder, folder.string() + ", named in " + marker.string())) return result;
    }

    const fs::path shared = bin / ".." / "share" / "tether-race";
    // Normalised for the message too: /usr/bin/../share/tether-race reads as
    // /usr/share/tether-race.
    searched(shared, shared.lexically_normal().string());
    return result;
}

std::string DescribeMissingPack(const PackLocation& location) {
    std::string text = "no content pack found; tried: ";
    for (size_t i = 0; i < location.tried.size(); ++i) {
        if (i) text += "; ";
        text += location.tried[i];
    }
    return text + "; give one with --assets DIR";
}

fs::path ProgramFolder() {
    char* base = SDL_GetBasePath();
    if (!base) return {};
    fs::path folder(base);
    // SDL allocated the string, so SDL must free it; the path already holds its own copy.
    SDL_free(base);
    return folder;
}

}  // namespace engine
