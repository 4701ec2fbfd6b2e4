#pragma once
// The development provider: every video is an on-screen placeholder (UIFakeVideoAd), one panel
// for interstitials and one for rewarded videos; a kind is ready exactly when its panel is set.
// Banners keep the base behaviour (none).
#include <utility>

#include "Toolkit/Ads/IAdsProvider.h"
#include "Toolkit/Ads/UIFakeVideoAd.h"
#include "engine/core/Object.h"

namespace ORV::UvelToolkit::Ads {

class FakeAdsProvider : public IAdsProvider {
public:
    engine::Ref<UIFakeVideoAd> fakeVideoAdObj;          // interstitials
    engine::Ref<UIFakeVideoAd> fakeRewardedVideoAdObj;  // rewarded videos

    FakeAdsProvider() = default;
    FakeAdsProvider(const FakeAdsProvider& o)
        : IAdsProvider(o), fakeVideoAdObj(o.fakeVideoAdObj), fakeRewardedVideoAdObj(o.fakeRewardedVideoAdObj) {}

    bool InterstitialReady() override { return fakeVideoAdObj.Get() != nullptr; }
    /// Shows the interstitial panel; Failed at once without one.
    void ShowInterstitialAd(AdCallback callback) override { Play(fakeVideoAdObj.Get(), std::move(callback)); }
    bool RewardedReady() override { return fakeRewardedVideoAdObj.Get() != nullptr; }
    void ShowRewardedAd(AdCallback callback) override { Play(fakeRewardedVideoAdObj.Get(), std::move(callback)); }

    template <class V> void Visit(V& v) {
        v("fakeVideoAdObj", fakeVideoAdObj);
        v("fakeRewardedVideoAdObj", fakeRewardedVideoAdObj);
    }

private:
    static void Play(UIFakeVideoAd* panel, AdCallback callback) {
        if (panel) panel->Show(std::move(callback));
        else if (callback) callback(AdResult::Failed);
    }
};

}  // namespace ORV::UvelToolkit::Ads
