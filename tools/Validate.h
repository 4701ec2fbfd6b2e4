#pragma once
// Content validation for designers: loads every file of the pack (AssetDatabase::ValidateAll)
// and adds the game's own rules, so that a pack that loads but cannot be played is caught before
// anyone plays it. Every problem names the file and the JSON pointer of the value at fault.
//
// The game's rules:
//   - every colour name in use (cables' and sockets' ColorRopeString, door sockets'
//     ColorListRopeString, pickups, start markers, the player's colour) is the name of an entry
//     of the game definition's ropeColors; a colour list is never empty;
//   - the game definition has its player's colour, at least one other colour for opponents,
//     the four materials of every colour, unique colour names and both racer templates;
//   - a progression has levels, every level has a section pool (a difficulty pool or forced
//     sections), every difficulty a pool can draw is the difficulty of a section of `sections`;
//   - a section template has a builder whose start, win and (with slots) pickup-part lists are
//     not empty, whose start parts carry 4 active StartMarkers, whose win parts carry a WinMarker,
//     whose transitions to three list 3 sockets and to two list 2, and whose ground (the section
//     or its start parts) has a collider on a navigation layer;
//   - a door socket lists no empty door;
//   - the A/B tests' cohorts and features agree (ValidateABTests.h);
//   - the course runs along growing z: the section builder's start, transition to three,
//     transition to two and win positions come in that order;
//   - a transition lists each socket once (its step needs every listed socket taken);
//   - a position generator's source never leads back to itself, and no generator holds more
//     than PositionsDef::MAX_SPAWN_POSITIONS (10000) positions; a spawner on an unbounded
//     generator spawns nothing (a warning);
//   - numbers stay in ranges no designer will need to leave (tools/ValidateLimits.cpp): cable
//     lengths of sockets and pickups 0.01 (0 for pickups) to 1000 world units, radii and heights
//     0 to 1000, counts of positions 0 to 10000, pool weights 0 to 1000000, difficulties 0 to
//     1000, sections per level 0 to 100.
//
// Reporting: a file that fails because a file it refers to failed is not reported again; the
// broken file is listed once with its own problems, then the files that fail because of it.
#include <iosfwd>
#include <string>
#include <vector>

#include "engine/assets/AssetDatabase.h"
#include "engine/assets/AssetProblem.h"

namespace tools {

struct ValidateOptions {
    std::string coreDefPath = "defs/core.json";  // the game definition whose colours are the names in use
};

/// Registers the game's checks on `db` (once per database).
void AddGameChecks(engine::AssetDatabase& db, const ValidateOptions& options = {});

/// AddGameChecks, then ValidateAll: every problem of the pack, errors and warnings.
std::vector<engine::AssetProblem> ValidatePack(engine::AssetDatabase& db, const ValidateOptions& options = {});

/// What --validate does: prints every problem to `out` ("error: file at /pointer: message"),
/// then a summary line; returns 1 when there is at least one error, else 0.
int RunValidate(engine::AssetDatabase& db, std::ostream& out, const ValidateOptions& options = {});

}  // namespace tools
