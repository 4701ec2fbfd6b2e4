#pragma once
// Base of the ad providers the AdsController forwards to. A provider reports each video it is
// asked to show through the request's callback; banners have no callback, and by default a
// provider has none to show.
#include "Toolkit/Ads/AdTypes.h"
#include "engine/core/Component.h"

namespace ORV::UvelToolkit::Ads {

class IAdsProvider : public engine::Component {
public:
    IAdsProvider() = default;
    IAdsProvider(const IAdsProvider& other) : engine::Component(other) {}

    virtual bool InterstitialReady() = 0;
    virtual void ShowInterstitialAd(AdCallback callback) = 0;
    virtual bool RewardedReady() = 0;
    virtual void ShowRewardedAd(AdCallback callback) = 0;
    virtual bool BannerReady() { return false; }
    virtual void ShowBanner() {}
    virtual void HideBanner() {}
};

}  // namespace ORV::UvelToolkit::Ads
