#pragma once
// Where the program finds its content pack (the folder of definitions, templates, scenes and
// sounds) when it is not told, so that it starts from any working directory:
//
//   1. the folder given on the command line (--assets), taken as it is;
//   2. the folder named by the TR_ASSETS environment variable, taken as it is (tests and
//      developers point a program at a copy of the pack this way);
//   3. an `assets` folder beside the program (an unpacked, portable copy);
//   4. the folder named in the PACK_MARKER file beside the program: the build writes one next to
//      the binary it makes, naming the source tree's pack, and installing never copies it, so an
//      installed program never reads a build tree;
//   5. `../share/tether-race` from the program's folder: the installed layout
//      (<prefix>/bin/tether-race and <prefix>/share/tether-race/).
// A folder given explicitly (1, 2) is used even when it holds no pack (the loaders then say what
// is missing), but it must be a folder. A folder searched for (3, 4, 5) counts only when it holds
// PACK_PROOF, so a stray `assets` folder of something else is passed over.
#include <filesystem>
#include <string>
#include <vector>

namespace engine {

/// What the search starts from. Empty strings and paths mean "not given".
struct PackSearch {
    std::string option;                  // the command line's folder
    std::string environment;             // the value of TR_ASSETS
    std::filesystem::path programFolder; // folder of the running program
};

struct PackLocation {
    bool found = false;
    std::filesystem::path folder;        // the pack, when found
    std::vector<std::string> tried;      // every place looked at, in order, with why it failed
};

constexpr const char* PACK_MARKER = "tether-race.pack";
constexpr const char* PACK_PROOF = "scenes/main.json";
constexpr const char* PACK_ENVIRONMENT = "TR_ASSETS";

/// Looks through the places above in order; stops at the first that holds.
PackLocation FindContentPack(const PackSearch& search);

/// "no content pack found; tried: ...; give one with --assets DIR": one line, for stderr.
std::string DescribeMissingPack(const PackLocation& location);

/// The folder of the running program (through SDL, which reads the system's record of it);
/// empty when the system does not tell.
std::filesystem::path ProgramFolder();

}  // namespace engine
