/*
 * Turns typed calls into named events with key and value fields, and passes them to
 * engine::sdk::Send under the SDK names "publisher", "analytics" and "social". It keeps no state
 * and returns nothing to the caller. The event and field names are the recorded format, so
 * renaming one changes what readers of the records find.
 */
#include "ORV/PelkSdks.h"

#include "engine/platform/Sdk.h"

namespace ORV {

namespace {

const char* StatusName(ProgressionStatus status) {
    switch (status) {
        case ProgressionStatus::START: return "Start";
        case ProgressionStatus::COMPLETE: return "Complete";
        case ProgressionStatus::FAIL: return "Fail";
    }
    // Reached only by a value outside the three enumerators, for instance one made by a cast.
    return "Fail";
}

}  // namespace

void PublisherSdk::GameStarted(const std::string& levelNumber) {
    engine::sdk::Send("publisher", "GameStarted", {{"levelNumber", levelNumber}});
}

void PublisherSdk::GameFinished(bool levelComplete, float score, const std::string& levelNumber) {
    engine::sdk::Send("publisher", "GameFinished",
                      {{"levelComplete", levelComplete}, {"score", score}, {"levelNumber", levelNumber}});
}

void AnalyticsSdk::ConfigureBuild(std::string_view platform, const std::string& build) {
    engine::sdk::Send("analytics", "ConfigureBuild", {{"platform", platform}, {"build", build}});
}

void AnalyticsSdk::ProgressionEvent(ProgressionStatus status, const std::string& progression01,
                                    std::optional<std::int32_t> score) {
    // Tests whether a score is present, not whether it is nonzero: a score of 0 is still sent,
    // while a missing one leaves the field out.
    if (score)
        engine::sdk::Send("analytics", "ProgressionEvent",
                          {{"status", StatusName(status)}, {"progression01", progression01}, {"score", *score}});
    else
        engine::sdk::Send("analytics", "ProgressionEvent", {{"status", StatusName(status)}, {"progression01", progression01}});
}

void SocialSdk::Initialize() { engine::sdk::Send("social", "Initialize"); }

}  // namespace ORV
