#pragma once
// The provider for the engine's own ad service. It serves nothing: no video is ever ready,
// every request fails at once, banners are never ready. Its placements and game ids are
// carried as settings only.
#include <string>

#include "Toolkit/Ads/IAdsProvider.h"

namespace ORV::UvelToolkit::Ads {

class UvelMonetV3AdsProvider : public IAdsProvider {
public:
    std::string rewardedPlacementId = "rewardedVideo";
    std::string simplePlacementId = "video";
    std::string bannerPlacementId = "banner";
    std::string androidGameId;
    std::string iosGameId;
    bool debugMode = false;

    UvelMonetV3AdsProvider() = default;
    UvelMonetV3AdsProvider(const UvelMonetV3AdsProvider&) = default;

    bool InterstitialReady() override { return false; }
    void ShowInterstitialAd(AdCallback callback) override { if (callback) callback(AdResult::Failed); }
    bool RewardedReady() override { return false; }
    void ShowRewardedAd(AdCallback callback) override { if (callback) callback(AdResult::Failed); }

    template <class V> void Visit(V& v) {
        v("rewardedPlacementId", rewardedPlacementId);
        v("simplePlacementId", simplePlacementId);
        v("bannerPlacementId", bannerPlacementId);
        v("androidGameId", androidGameId);
        v("iosGameId", iosGameId);
        v("debugMode", debugMode);
    }
};

}  // namespace ORV::UvelToolkit::Ads
