#pragma once
// The front of the advertising layer: interstitial, rewarded and banner requests forwarded to
// one provider set in the scene. A video request that cannot be served (no provider, nothing
// ready) is answered Failed at once, so a caller always hears back exactly once.
#include "Toolkit/Ads/AdTypes.h"
#include "Toolkit/Ads/IAdsProvider.h"
#include "engine/core/Component.h"
#include "engine/core/Object.h"

namespace ORV::UvelToolkit::Ads {

class AdsController : public engine::Component {
public:
    engine::Ref<IAdsProvider> provider;  // may be empty

    AdsController() = default;
    AdsController(const AdsController& other) : engine::Component(other), provider(other.provider) {}

    /// An interstitial.
    void ShowVideoAd(AdCallback callback);
    void ShowRewardedAd(AdCallback callback);
    /// False without a provider; neither logs.
    bool RewardedVideoReady();
    bool BannerReady();
    void ShowBanner();
    void HideBanner();

    template <class V> void Visit(V& v) { v("provider", provider); }

private:
    /// The provider, or null after logging the error and answering `callback` Failed.
    IAdsProvider* CheckProvider(const AdCallback& callback);
    /// The provider, or null after logging the error.
    IAdsProvider* CheckProvider();
    /// One video request: logged as `request`, shown by `show` when `ready`, else Failed.
    void Play(const char* request, bool (IAdsProvider::*ready)(), void (IAdsProvider::*show)(AdCallback), const char* notReady,
              AdCallback callback);
};

}  // namespace ORV::UvelToolkit::Ads
