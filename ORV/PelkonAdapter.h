#pragma once
// The bridge's source: the operations of IPelk over the publisher's SDK. It serves no ad: no
// rewarded video is ever available (asking for one grants the reward without a video, after an
// error), interstitials complete at once, banners and cross-promotion do nothing, and the
// privacy regulation is reported as not applicable.
//
// Made with the scene's cohort provider, which it sets up to keep the player's cohort in the
// key-value store under CURRENT_COHORT_SAVE_KEY. A plain object owned by MetaPelk.
#include <optional>
#include <string>
#include <vector>

#include "ORV/IPelk.h"
#include "Toolkit/ABTests/ToolkitABCohortProvider.h"
#include "engine/core/Object.h"

namespace ORV {

class PelkonAdapter : public IPelk {
public:
    static constexpr const char* CURRENT_COHORT_SAVE_KEY = "Orv_PelkonAdapter_Current_Cohort";

    /// Initialises the social SDK and sets `cohortProvider` up (an error when there is none).
    explicit PelkonAdapter(UvelToolkit::ABTests::ToolkitABCohortProvider* cohortProvider);

    std::vector<std::string> GetAbTests() override;
    std::string GetPlayerCohort() override;
    void SetPlayerCohort(const std::optional<std::string>& cohortName) override;
    bool IsRewardedVideoAvailable() override { return false; }
    void ShowRewardedVideo(RewardedCallback callback, const std::string& rewardedType) override;
    void ShowInterstitial(CompleteCallback onComplete) override;
    void OnGameStarted(const std::string& levelNumber) override;
    void OnGameFinished(bool levelComplete, float score, const std::string& levelNumber) override;
    void RequestGdprApplicability(ApplicabilityCallback callback) override;
    void ShowGDPRSettings() override;
    void ShowGDPRBanner() override {}
    void ShowBanner() override {}
    void ShowCrossPromo() override {}
    void HideCrossPromo() override {}

private:
    engine::Ref<UvelToolkit::ABTests::ToolkitABCohortProvider> cohortProvider;
};

}  // namespace ORV
