/*
 * Plays a pretend video: a panel with a timer, closed by a finish or a skip button. Creation wires
 * the buttons, Show stores the callback and start time, and Refresh derives the gauge, countdown
 * and finish button from the elapsed time. Both buttons end in Close.
 */
#include "Toolkit/Ads/UIFakeVideoAd.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "engine/core/SceneObject.h"
#include "engine/core/Time.h"

namespace ORV::UvelToolkit::Ads {

// The button handlers capture this, so they must be gone before the panel is.
UIFakeVideoAd::~UIFakeVideoAd() { Unwire(); }

void UIFakeVideoAd::OnCreate() {
    if (engine::SceneObject* finish = finishButton.Get())
        if (auto* button = finish->Find<engine::ui::Button>()) {
            // Remembers the button actually subscribed to, so Unwire reaches it even if
            // finishButton is changed later.
            wiredFinish = button;
            finishToken = button->onClick.Subscribe([this] { Finish(); });
        }
    if (engine::ui::Button* skip = skipButton.Get()) {
        wiredSkip = skip;
        skipToken = skip->onClick.Subscribe([this] { Skip(); });
    }
}

void UIFakeVideoAd::Unwire() {
    if (engine::ui::Button* b = wiredFinish.Get()) b->onClick.Unsubscribe(finishToken);
    if (engine::ui::Button* b = wiredSkip.Get()) b->onClick.Unsubscribe(skipToken);
    wiredFinish = nullptr;
    wiredSkip = nullptr;
}

void UIFakeVideoAd::Show(AdCallback newCallback) {
    // A request still waiting is answered Failed before its callback is replaced, otherwise its
    // caller would never hear back.
    if (AdCallback previous = std::exchange(callback, nullptr)) previous(AdResult::Failed);
    callback = std::move(newCallback);
    startTime = engine::Time::RealTime();
    if (engine::ui::Image* gauge = gaugeImage.Get()) gauge->fillAmount = 0.f;
    if (engine::ui::Button* skip = skipButton.Get()) skip->GetSceneObject().SetActive(canSkip);
    Refresh();  // the finish button and the countdown are right from the first frame drawn
    GetSceneObject().SetActive(true);
}

float UIFakeVideoAd::Progress() const {
    // A zero or negative duration counts as already complete, which also avoids dividing by zero.
    if (duration <= 0.f) return 1.f;
    return static_cast<float>((engine::Time::RealTime() - startTime) / duration);
}

void UIFakeVideoAd::Refresh() {
    const float progress = Progress();
    if (engine::ui::Image* gauge = gaugeImage.Get()) gauge->fillAmount = std::min(progress, 1.f);
    if (engine::SceneObject* finish = finishButton.Get()) finish->SetActive(progress >= 1.f);
    if (engine::ui::TextGraphic* label = countdownLabel.Get()) {
        const float left = (1.f - progress) * duration;
        // Rounding up keeps 0 off the label: with a duration of 5, 1.2 seconds in leaves 3.8 and
        // shows 4.
        label->SetText(progress >= 1.f ? std::string() : std::to_string(static_cast<int>(std::ceil(left))));
    }
}

void UIFakeVideoAd::Finish() { Close(AdResult::Finished); }

void UIFakeVideoAd::Skip() {
    if (!canSkip) return;
    Close(AdResult::Skipped);
}

void UIFakeVideoAd::Close(AdResult result) {
    // The callback is taken out and the panel hidden before answering, so an answer that calls
    // Show again keeps its new request and its visible panel.
    AdCallback answer = std::exchange(callback, nullptr);
    GetSceneObject().SetActive(false);
    if (answer) answer(result);
}

}  // namespace ORV::UvelToolkit::Ads
