/*
 * Answers the bridge's requests without showing any ad: game start and finish go to the publisher
 * SDK, cohort questions go to the cohort provider, and the rest is answered on the spot. Callbacks
 * run before the method returns, so callers must be ready for them to fire during their own call.
 */
#include "ORV/PelkonAdapter.h"

#include "ORV/MetaPelk.h"
#include "ORV/PelkSdks.h"
#include "engine/core/Log.h"
#include "engine/platform/KeyValueStore.h"

namespace ORV {

PelkonAdapter::PelkonAdapter(UvelToolkit::ABTests::ToolkitABCohortProvider* provider) : cohortProvider(provider) {
    SocialSdk::Initialize();
    if (!provider) {
        engine::Log::Error("The publisher bridge has no cohort provider (cohortProvider): no A/B cohort is kept");
        return;
    }
    // Hands the provider a loader and a saver for the cohort. Neither lambda captures anything, so
    // they hold no pointer to this adapter and do not depend on its lifetime.
    provider->Setup([] { return engine::KeyValueStore::Shared().GetString(CURRENT_COHORT_SAVE_KEY, ""); },
                    [](const std::string& cohort) { engine::KeyValueStore::Shared().SetString(CURRENT_COHORT_SAVE_KEY, cohort); });
}

std::vector<std::string> PelkonAdapter::GetAbTests() {
    // The reference is looked up and tested at each use; without a provider the cohort list and
    // the cohort name are empty, and setting one does nothing.
    auto* provider = cohortProvider.Get();
    return provider ? provider->GetAvailableCohorts() : std::vector<std::string>{};
}

std::string PelkonAdapter::GetPlayerCohort() {
    auto* provider = cohortProvider.Get();
    return provider ? provider->GetPlayerCohort() : std::string();
}

void PelkonAdapter::SetPlayerCohort(const std::optional<std::string>& cohortName) {
    if (auto* provider = cohortProvider.Get()) provider->SetPlayerCohort(cohortName);
}

void PelkonAdapter::ShowRewardedVideo(RewardedCallback callback, const std::string& /*rewardedType*/) {
    MetaPelk::LogError("ShowRewardedVideo is not supported");
    // Answers despite the error, because a screen waiting for the callback would otherwise never
    // continue.
    if (callback) callback(true);
}

void PelkonAdapter::ShowInterstitial(CompleteCallback onComplete) {
    if (onComplete) onComplete();
}

void PelkonAdapter::OnGameStarted(const std::string& levelNumber) { PublisherSdk::GameStarted(levelNumber); }

void PelkonAdapter::OnGameFinished(bool levelComplete, float score, const std::string& levelNumber) {
    PublisherSdk::GameFinished(levelComplete, score, levelNumber);
}

void PelkonAdapter::RequestGdprApplicability(ApplicabilityCallback callback) {
    if (callback) callback(false);
}

void PelkonAdapter::ShowGDPRSettings() { MetaPelk::LogError("Trying to show GDPR settings is not supported."); }

}  // namespace ORV
