#pragma once
// Shows the frame rate, averaged over `refreshRate` seconds of real time.
#include <string>

#include "Toolkit/UI/TextWrapper.h"
#include "engine/core/Component.h"

namespace ORV::UvelToolkit {

class FpsCounter : public engine::Component {
public:
    float refreshRate = 1.f;  // seconds of real time between refreshes
    engine::Ref<TextWrapper> targetText;
    bool startVisible = false;
    int frameCount = 0;
    float accum = 0.f;  // real seconds since the last refresh
    std::string lastFpsValueStr;

    /// Flips its own object's active state.
    void ToggleVisibility();

    template <class V> void Visit(V& v) {
        v("refreshRate", refreshRate);
        v("targetText", targetText);
        v("startVisible", startVisible);
    }

protected:
    void OnFirstFrame() override;
    void OnFrame() override;
};

}  // namespace ORV::UvelToolkit
