#pragma once
// A publisher bridge for the screens' tests: it answers nothing by itself, so a test decides
// when (and whether) each interstitial, rewarded video and consent question comes back, and it
// counts what the screens asked for.
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "ORV/IPelk.h"

namespace screenstest {

class FakeBridge : public ORV::IPelk {
public:
    bool rewardedAvailable = false;
    bool interstitialsAtOnce = true;  // complete every interstitial before returning
    std::vector<CompleteCallback> interstitials;                        // waiting for an answer
    std::vector<std::pair<std::string, RewardedCallback>> rewarded;     // (type, callback)
    std::vector<ApplicabilityCallback> consentQuestions;
    std::vector<std::string> calls;  // banner, consent and cross-promotion calls, in order

    std::vector<std::string> GetAbTests() override { return {}; }
    std::string GetPlayerCohort() override { return {}; }
    void SetPlayerCohort(const std::optional<std::string>&) override {}
    bool IsRewardedVideoAvailable() override { return rewardedAvailable; }
    void ShowRewardedVideo(RewardedCallback callback, const std::string& type) override {
        rewarded.emplace_back(type, std::move(callback));
    }
    void ShowInterstitial(CompleteCallback onComplete) override {
        if (interstitialsAtOnce) {
            if (onComplete) onComplete();
        } else {
            interstitials.push_back(std::move(onComplete));
        }
    }
    void OnGameStarted(const std::string&) override {}
    void OnGameFinished(bool, float, const std::string&) override {}
    void RequestGdprApplicability(ApplicabilityCallback callback) override { consentQuestions.push_back(std::move(callback)); }
    void ShowGDPRSettings() override { calls.push_back("privacy settings"); }
    void ShowGDPRBanner() override { calls.push_back("consent banner"); }
    void ShowBanner() override { calls.push_back("banner"); }
    void ShowCrossPromo() override { calls.push_back("show cross-promotion"); }
    void HideCrossPromo() override { calls.push_back("hide cross-promotion"); }

    /// Answers the oldest interstitial still waiting.
    void FinishInterstitial() {
        CompleteCallback c = std::move(interstitials.front());
        interstitials.erase(interstitials.begin());
        if (c) c();
    }
    /// Answers the oldest rewarded video still waiting.
    void AnswerRewarded(bool seen) {
        RewardedCallback c = std::move(rewarded.front().second);
        rewarded.erase(rewarded.begin());
        if (c) c(seen);
    }
};

}  // namespace screenstest
