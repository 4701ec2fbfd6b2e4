#pragma once
// An on-screen stand-in for a video ad, for development: a panel that covers the screen, counts
// `duration` seconds of real time (a gauge and a countdown label show how far it is) and then
// shows its finish button. The video never closes by itself: Finish() (the finish button) answers
// Finished, Skip() (the skip button, shown only when skipping is allowed) answers Skipped; either
// hides the panel. Real time is counted, so slow motion or a paused game does not hold it up.
//
// The panel's buttons are wired to Finish and Skip when the panel is first shown (its creation
// hook runs at its first activation when it starts inactive, as it does in the scene).

#include "Toolkit/Ads/AdTypes.h"
#include "engine/core/Component.h"
#include "engine/core/EventList.h"
#include "engine/core/Object.h"
#include "engine/ui/Image.h"
#include "engine/ui/Selectable.h"
#include "engine/ui/TextLabel.h"

namespace ORV::UvelToolkit::Ads {

class UIFakeVideoAd : public engine::Component {
public:
    float duration = 5.f;  // real seconds until the finish button shows
    bool canSkip = false;  // whether Skip() is honoured (and the skip button shown)
    engine::Ref<engine::ui::Image> gaugeImage;           // optional; fill 0 -> 1 over `duration`
    engine::Ref<engine::SceneObject> finishButton;       // shown once `duration` has passed
    engine::Ref<engine::ui::Button> skipButton;          // optional
    engine::Ref<engine::ui::TextGraphic> countdownLabel;  // optional; whole seconds left

    UIFakeVideoAd() = default;
    /// A copy keeps the panel's settings; no request, no wiring.
    UIFakeVideoAd(const UIFakeVideoAd& o)
        : engine::Component(o), duration(o.duration), canSkip(o.canSkip), gaugeImage(o.gaugeImage),
          finishButton(o.finishButton), skipButton(o.skipButton), countdownLabel(o.countdownLabel) {}
    ~UIFakeVideoAd() override;

    /// Shows the panel for the request `callback` from the start. A request still showing is
    /// answered Failed first: every request hears back once, and the panel serves the newest.
    void Show(AdCallback callback);
    void Finish();
    void Skip();

    /// Fraction of `duration` passed since Show (1 or more once the finish button shows).
    float Progress() const;

    template <class V> void Visit(V& v) {
        v("duration", duration);
        v("canSkip", canSkip);
        v("gaugeImage", gaugeImage);
        v("finishButton", finishButton);
        v("skipButton", skipButton);
        v("countdownLabel", countdownLabel);
    }

protected:
    void OnCreate() override;
    void OnFrame() override { Refresh(); }
    void OnDestroyed() override { Unwire(); }

private:
    void Refresh();
    /// Hides the panel, then answers the request: the answer may show the panel again.
    void Close(AdResult result);
    void Unwire();

    AdCallback callback;
    double startTime = 0.0;  // real time of Show
    engine::Ref<engine::ui::Button> wiredFinish, wiredSkip;
    engine::EventToken finishToken = 0, skipToken = 0;
};

}  // namespace ORV::UvelToolkit::Ads
