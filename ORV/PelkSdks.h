#pragma once
// What the bridge hands to the publisher's, the analytics and the social SDKs: one function per
// call, each recorded as one line of analytics.jsonl by the desktop stand-in (engine::sdk):
//
//   {"sdk":"publisher","event":"GameStarted","fields":{"levelNumber":"level_1"}}
//   {"sdk":"publisher","event":"GameFinished","fields":{"levelComplete":true,"score":120.0,"levelNumber":"level_1"}}
//   {"sdk":"analytics","event":"ConfigureBuild","fields":{"platform":"all","build":"0.1"}}
//   {"sdk":"analytics","event":"ProgressionEvent","fields":{"status":"Complete","progression01":"game","score":120}}
//   {"sdk":"social","event":"Initialize","fields":{}}
//
// The game relies on no result from any of them.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace ORV {

struct PublisherSdk {
    static void GameStarted(const std::string& levelNumber);
    /// Without extra event properties.
    static void GameFinished(bool levelComplete, float score, const std::string& levelNumber);
};

enum class ProgressionStatus { START, COMPLETE, FAIL };

struct AnalyticsSdk {
    static constexpr std::string_view ALL_PLATFORMS = "all";
    static void ConfigureBuild(std::string_view platform, const std::string& build);
    /// A progression event; a start carries no score.
    static void ProgressionEvent(ProgressionStatus status, const std::string& progression01,
                                 std::optional<std::int32_t> score = std::nullopt);
};

struct SocialSdk {
    /// Initialisation without callbacks.
    static void Initialize();
};

}  // namespace ORV
