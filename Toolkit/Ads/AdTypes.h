#pragma once
// The outcome of a video request and the callback that reports it. Every request that reaches an
// outcome calls its callback exactly once; a fake video left open never calls back.
#include <cstdint>
#include <functional>

namespace ORV::UvelToolkit::Ads {

enum class AdResult : std::int32_t { Finished = 0, Skipped = 1, Failed = 2 };

using AdCallback = std::function<void(AdResult)>;

/// "Finished", "Skipped" or "Failed" (logs and tests).
const char* ToString(AdResult result);

}  // namespace ORV::UvelToolkit::Ads
