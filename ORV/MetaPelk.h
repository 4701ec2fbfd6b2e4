#pragma once
// The publisher bridge every screen and controller uses (MetaPelk::Instance()). It applies the
// A/B feature switches to advertising (a switched-off interstitial completes at once, a
// switched-off rewarded video is never available), adds the analytics SDK's progression events
// to the game's start and end, and forwards everything else to its source, a PelkonAdapter made
// at creation (a second bridge in the scene warns, but still makes and sets up its own).
//
// Rewarded videos for testers: the adapter never has one, so neither the revive nor the
// victory's multiplier gauge can be tried. When the program runs in development mode (--dev)
// and `devRewardedAds` is set, rewarded videos go to that ads controller instead (the scene
// gives it the fake provider and its placeholder video); a video watched to its end counts as
// the reward. Outside development mode the field is ignored.
//
// At creation the analytics SDK is given the build name (the version record's major.minor).
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "ORV/IPelk.h"
#include "ORV/PelkonAdapter.h"
#include "Toolkit/ABTests/ToolkitABCohortProvider.h"
#include "Toolkit/Ads/AdsController.h"
#include "Toolkit/UniqueInstance.h"
#include "engine/core/Object.h"

namespace ORV {

class MetaPelk : public UvelToolkit::UniqueInstance<MetaPelk>, public IPelk {
public:
    engine::Ref<UvelToolkit::ABTests::ToolkitABCohortProvider> cohortProvider;
    engine::Ref<UvelToolkit::Ads::AdsController> devRewardedAds;  // development mode only

    MetaPelk() = default;
    /// A copy keeps the scene's settings; it makes its own source at its creation.
    MetaPelk(const MetaPelk& o) : UniqueInstance(o), IPelk(), cohortProvider(o.cohortProvider), devRewardedAds(o.devRewardedAds) {}
    ~MetaPelk() override;

    /// Logs at error level "<source's qualified type name> : <error>".
    static void LogError(const std::string& error);
    /// The score as the analytics SDK takes it: truncated toward zero into 32 bits (clamped at
    /// the ends; not-a-number gives 0).
    static std::int32_t TruncateScore(float score);

    std::vector<std::string> GetAbTests() override { return Source().GetAbTests(); }
    std::string GetPlayerCohort() override { return Source().GetPlayerCohort(); }
    void SetPlayerCohort(const std::optional<std::string>& cohortName) override { Source().SetPlayerCohort(cohortName); }
    bool IsRewardedVideoAvailable() override;
    void ShowRewardedVideo(RewardedCallback callback, const std::string& rewardedType) override;
    void ShowInterstitial(CompleteCallback onComplete) override;
    void OnGameStarted(const std::string& levelNumber) override;
    void OnGameFinished(bool levelComplete, float score, const std::string& levelNumber) override;
    void RequestGdprApplicability(ApplicabilityCallback callback) override { Source().RequestGdprApplicability(std::move(callback)); }
    void ShowGDPRSettings() override { Source().ShowGDPRSettings(); }
    void ShowGDPRBanner() override { Source().ShowGDPRBanner(); }
    void ShowBanner() override;
    void ShowCrossPromo() override;
    void HideCrossPromo() override { Source().HideCrossPromo(); }

    /// The adapter everything is forwarded to.
    PelkonAdapter& Source();

    template <class V> void Visit(V& v) {
        v("cohortProvider", cohortProvider);
        v("devRewardedAds", devRewardedAds);
    }

protected:
    void AwakeInstance() override;

private:
    /// The A/B switch `id` (cached answers); off, with an error, without a features controller.
    static bool FeatureActive(const char* id);
    /// The ads controller rewarded videos go to in development mode, or null.
    UvelToolkit::Ads::AdsController* DevRewardedRoute() const;

    std::unique_ptr<PelkonAdapter> source;
};

}  // namespace ORV
