#pragma once
// The record of one ended level as --levels prints it: one JSON object per line, members always
// in this order, for example
//
//   {"level":0,"seed":123,"result":"won","winner":"green","seconds":41.7,"score":120,
//    "coins":120,"sections":["Meadow"],"eliminated":["orange"]}
//
// `winner` is the colour of the racer that reached the win, null when nobody did (the player was
// eliminated, or the level timed out); `seconds` is game time from the start to the end, to a
// tenth; `eliminated` lists colours in the order the racers were eliminated. An "error" record
// carries `message` (why the level could not be played) instead of a race.
//
// Last come `stall`, the longest time in game seconds (to a tenth) that a racer still in the race
// went without progress, and `stalled`, that racer's colour (null when nobody stalled); see
// ProgressWatch.h for what counts as progress.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace app {

enum class LevelResult { WON, LOST, TIMEOUT, ERROR };

const char* ToString(LevelResult result);

struct LevelRecord {
    std::int64_t level = 0;
    std::int32_t seed = 0;
    LevelResult result = LevelResult::LOST;
    std::optional<std::string> winner;
    double seconds = 0.0;
    std::int64_t score = 0;
    std::int64_t coins = 0;
    std::vector<std::string> sections;
    std::vector<std::string> eliminated;
    std::string message;  // "error" records only
    double longestStall = 0.0;   // game seconds
    std::string stalledRacer;    // colour; empty: nobody
};

/// The record as one line of JSON, without the line break.
std::string ToJsonLine(const LevelRecord& record);

}  // namespace app
