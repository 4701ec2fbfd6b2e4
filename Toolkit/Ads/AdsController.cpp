/*
 * Passes ad requests to the provider and answers the caller itself when there is none or it is not
 * ready. Both video requests share Play and differ in the readiness check, the show method and the
 * log texts handed to it. Once a show method is called the callback belongs to the provider.
 * Banner requests carry no callback, so a refusal is only logged.
 */
#include "Toolkit/Ads/AdsController.h"

#include <utility>

#include "engine/core/Log.h"

namespace ORV::UvelToolkit::Ads {

const char* ToString(AdResult result) {
    switch (result) {
        case AdResult::Finished: return "Finished";
        case AdResult::Skipped: return "Skipped";
        case AdResult::Failed: return "Failed";
    }
    return "Failed";
}

IAdsProvider* AdsController::CheckProvider() {
    IAdsProvider* p = provider.Get();
    if (!p) engine::Log::Error("No video provider defined");
    return p;
}

IAdsProvider* AdsController::CheckProvider(const AdCallback& callback) {
    IAdsProvider* p = CheckProvider();
    // Calling an empty std::function throws, so a caller that passes no callback must be let
    // through here.
    if (!p && callback) callback(AdResult::Failed);
    return p;
}

void AdsController::Play(const char* request, bool (IAdsProvider::*ready)(), void (IAdsProvider::*show)(AdCallback),
                         const char* notReady, AdCallback callback) {
    engine::Log::Info(request);
    IAdsProvider* p = CheckProvider(callback);
    // CheckProvider has already answered Failed; a second answer here would break the rule of one
    // per request.
    if (!p) return;
    if ((p->*ready)()) {
        (p->*show)(std::move(callback));  // the provider answers
        return;
    }
    engine::Log::Info(notReady);
    if (callback) callback(AdResult::Failed);
}

void AdsController::ShowVideoAd(AdCallback callback) {
    Play("ShowVideoAd", &IAdsProvider::InterstitialReady, &IAdsProvider::ShowInterstitialAd, "Interstitial ad provider not ready",
         std::move(callback));
}

void AdsController::ShowRewardedAd(AdCallback callback) {
    Play("ShowRewardedAd", &IAdsProvider::RewardedReady, &IAdsProvider::ShowRewardedAd, "Rewarded ad provider not ready",
         std::move(callback));
}

bool AdsController::RewardedVideoReady() {
    // Reads the reference directly instead of through CheckProvider, so asking repeatedly does not
    // fill the log with errors.
    IAdsProvider* p = provider.Get();
    return p && p->RewardedReady();
}

bool AdsController::BannerReady() {
    IAdsProvider* p = provider.Get();
    return p && p->BannerReady();
}

void AdsController::ShowBanner() {
    engine::Log::Info("ShowBanner");
    IAdsProvider* p = CheckProvider();
    if (!p) return;
    if (p->BannerReady()) p->ShowBanner();
    else engine::Log::Info("Banner ad provider not ready");
}

void AdsController::HideBanner() {
    engine::Log::Info("HideBanner");
    if (IAdsProvider* p = CheckProvider()) p->HideBanner();
}

}  // namespace ORV::UvelToolkit::Ads
