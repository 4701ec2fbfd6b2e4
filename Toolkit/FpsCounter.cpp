/*
 * Counts frames and sums real time until more than refreshRate seconds have gathered, then writes
 * their quotient to the text and starts a new interval.
 */
#include "Toolkit/FpsCounter.h"

#include <cmath>
#include <string>

#include "engine/core/Time.h"

namespace ORV::UvelToolkit {

void FpsCounter::ToggleVisibility() { GetSceneObject().SetActive(!GetSceneObject().IsSelfActive()); }

void FpsCounter::OnFirstFrame() {
    frameCount = 0;
    accum = 0.f;
    if (!startVisible) GetSceneObject().SetActive(false);
}

void FpsCounter::OnFrame() {
    ++frameCount;
    accum += engine::Time::RealFrameTime();
    // Strictly greater, so the divisor is above 0 even with a refreshRate of 0. For example, 61
    // frames over 1.01 seconds give 60.4, shown as "60".
    if (accum > refreshRate) {
        // Whole number, rounded half away from zero.
        lastFpsValueStr = std::to_string(static_cast<long>(std::lround(frameCount / accum)));
        frameCount = 0;
        accum = 0.f;
        if (TextWrapper* t = targetText.Get()) t->SetText(lastFpsValueStr);
    }
}

}  // namespace ORV::UvelToolkit
