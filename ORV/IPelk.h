#pragma once
// Everything the game asks of the publisher's SDK. Every operation with a callback calls it
// exactly once, before returning or later on the main thread, so no screen waits forever.
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace ORV {

class IPelk {
public:
    using RewardedCallback = std::function<void(bool rewarded)>;
    using CompleteCallback = std::function<void()>;
    using ApplicabilityCallback = std::function<void(bool applies)>;

    virtual ~IPelk() = default;

    /// The names of the A/B cohorts.
    virtual std::vector<std::string> GetAbTests() = 0;
    virtual std::string GetPlayerCohort() = 0;
    /// Nothing forgets the cohort (a data reset).
    virtual void SetPlayerCohort(const std::optional<std::string>& cohortName) = 0;
    virtual bool IsRewardedVideoAvailable() = 0;
    /// `callback(true)` when the reward is earned.
    virtual void ShowRewardedVideo(RewardedCallback callback, const std::string& rewardedType) = 0;
    virtual void ShowInterstitial(CompleteCallback onComplete) = 0;
    virtual void OnGameStarted(const std::string& levelNumber) = 0;
    virtual void OnGameFinished(bool levelComplete, float score, const std::string& levelNumber) = 0;
    /// `callback(true)` when the privacy regulation applies to the player.
    virtual void RequestGdprApplicability(ApplicabilityCallback callback) = 0;
    virtual void ShowGDPRSettings() = 0;
    virtual void ShowGDPRBanner() = 0;
    virtual void ShowBanner() = 0;
    virtual void ShowCrossPromo() = 0;
    virtual void HideCrossPromo() = 0;
};

}  // namespace ORV
