/*
 * Routes the game's publisher requests to the adapter, to a tester's ads controller, or to an
 * immediate answer. Showing a banner, an interstitial or the cross-promotion first consults its
 * A/B switch; for rewarded videos the availability question consults it, not the show call.
 * Forwarded calls go through Source(), which makes the adapter on demand, so they do not depend on
 * the creation hook having run. A game's start and finish are reported twice: to the publisher
 * through the adapter, then directly to the analytics SDK.
 */
#include "ORV/MetaPelk.h"

#include <cmath>
#include <limits>
#include <typeinfo>
#include <utility>

#include "ORV/ABFeatures.h"
#include "ORV/PelkSdks.h"
#include "Toolkit/ABTests/ABFeaturesController.h"
#include "Toolkit/PauseController.h"
#include "Toolkit/VersionData.h"
#include "engine/core/Log.h"

namespace ORV {

using UvelToolkit::QualifiedTypeName;

MetaPelk::~MetaPelk() = default;

void MetaPelk::AwakeInstance() {
    source = std::make_unique<PelkonAdapter>(cohortProvider.Get());
    if (const UvelToolkit::VersionData* version = UvelToolkit::VersionUtils::GetVersionData())
        AnalyticsSdk::ConfigureBuild(AnalyticsSdk::ALL_PLATFORMS, version->GetVersionName());
    else
        engine::Log::Error("No version record (\"{}\"): the analytics SDK gets no build name", UvelToolkit::VersionUtils::VersionDataPath);
}

PelkonAdapter& MetaPelk::Source() {
    // A bridge asked before its creation hook ran (an object created inactive) still answers.
    if (!source) source = std::make_unique<PelkonAdapter>(cohortProvider.Get());
    return *source;
}

void MetaPelk::LogError(const std::string& error) {
    // Reads the field instead of calling Source(), so logging never creates an adapter; without a
    // bridge or a source, the adapter's static type supplies the name.
    const MetaPelk* bridge = Instance();
    const std::string type = bridge && bridge->source ? QualifiedTypeName(typeid(*bridge->source)) : QualifiedTypeName(typeid(PelkonAdapter));
    engine::Log::Error("{} : {}", type, error);
}

std::int32_t MetaPelk::TruncateScore(float score) {
    // Casting not-a-number or a float outside the 32-bit range to an integer is undefined in C++,
    // so those cases are settled before the cast. For example, 120.9 gives 120, -3.7 gives -3 and
    // 3e9 gives 2147483647.
    if (std::isnan(score)) return 0;
    constexpr float LOW = static_cast<float>(std::numeric_limits<std::int32_t>::min());  // -2^31, exact
    constexpr float HIGH = 2147483648.f;                                                // 2^31, the first float past the range
    if (score <= LOW) return std::numeric_limits<std::int32_t>::min();
    if (score >= HIGH) return std::numeric_limits<std::int32_t>::max();
    return static_cast<std::int32_t>(score);
}

bool MetaPelk::FeatureActive(const char* id) {
    auto* features = UvelToolkit::ABTests::ABFeaturesController::Instance();
    if (!features) {
        engine::Log::Error("No ABFeaturesController in the scene: the A/B feature {} counts as off", id);
        return false;
    }
    return features->IsFeatureActive(id, true);
}

UvelToolkit::Ads::AdsController* MetaPelk::DevRewardedRoute() const {
    return UvelToolkit::PauseController::RunningInEditor() ? devRewardedAds.Get() : nullptr;
}

bool MetaPelk::IsRewardedVideoAvailable() {
    // The switch is tested before the development route, so testers with the feature off see no
    // video either.
    if (!FeatureActive(ABFeatures::Ads_Rewarded)) return false;
    if (UvelToolkit::Ads::AdsController* ads = DevRewardedRoute()) return ads->RewardedVideoReady();
    return Source().IsRewardedVideoAvailable();
}

void MetaPelk::ShowRewardedVideo(RewardedCallback callback, const std::string& rewardedType) {
    UvelToolkit::Ads::AdsController* ads = DevRewardedRoute();
    if (!ads) {
        Source().ShowRewardedVideo(std::move(callback), rewardedType);
        return;
    }
    ads->ShowRewardedAd([callback = std::move(callback)](UvelToolkit::Ads::AdResult result) {
        // Any result other than Finished answers false, so the waiting screen continues without a
        // reward.
        if (callback) callback(result == UvelToolkit::Ads::AdResult::Finished);
    });
}

void MetaPelk::ShowInterstitial(CompleteCallback onComplete) {
    // The callback is moved away in this branch alone, so the other one can still call it.
    if (FeatureActive(ABFeatures::Ads_Interstitials)) Source().ShowInterstitial(std::move(onComplete));
    else if (onComplete) onComplete();
}

void MetaPelk::ShowBanner() {
    if (FeatureActive(ABFeatures::Ads_Banner)) Source().ShowBanner();
}

void MetaPelk::ShowCrossPromo() {
    if (FeatureActive(ABFeatures::Ads_Cross_Promotion)) Source().ShowCrossPromo();
}

void MetaPelk::OnGameStarted(const std::string& levelNumber) {
    Source().OnGameStarted(levelNumber);
    AnalyticsSdk::ProgressionEvent(ProgressionStatus::START, "game");
}

void MetaPelk::OnGameFinished(bool levelComplete, float score, const std::string& levelNumber) {
    Source().OnGameFinished(levelComplete, score, levelNumber);
    // The publisher gets the float score as it is; analytics gets the whole number.
    AnalyticsSdk::ProgressionEvent(levelComplete ? ProgressionStatus::COMPLETE : ProgressionStatus::FAIL, "game", TruncateScore(score));
}

}  // namespace ORV
