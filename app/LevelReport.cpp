#include "app/LevelReport.h"

#include <cmath>

#include "engine/core/Json.h"

namespace app {

const char* ToString(LevelResult result) {
    switch (result) {
        case LevelResult::WON: return "won";
        case LevelResult::LOST: return "lost";
        case LevelResult::TIMEOUT: return "timeout";
        case LevelResult::ERROR: return "error";
    }
    return "error";
}

std::string ToJsonLine(const LevelRecord& r) {
    engine::Json j = engine::Json::object();
    j["level"] = r.level;
    j["seed"] = r.seed;
    j["result"] = ToString(r.result);
    if (r.result == LevelResult::ERROR) {
        j["message"] = r.message;
        return j.dump();
    }
    if (r.winner) j["winner"] = *r.winner;
    else j["winner"] = nullptr;
    // A tenth of a second is what a designer reads; the shortest form of the rounded value keeps
    // the line the same from run to run.
    j["seconds"] = std::round(r.seconds * 10.0) / 10.0;
    j["score"] = r.score;
    j["coins"] = r.coins;
    j["sections"] = r.sections;
    j["eliminated"] = r.eliminated;
    j["stall"] = std::round(r.longestStall * 10.0) / 10.0;
    if (r.stalledRacer.empty()) j["stalled"] = nullptr;
    else j["stalled"] = r.stalledRacer;
    return j.dump();
}

}  // namespace app
