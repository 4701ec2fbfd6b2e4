/*
 * Moves a fill gauge towards a target value and level. SetTargetValue only records the goal and
 * OnFrame does the moving, while QuickResetToLevel sets goal and state together so that no
 * movement is left. Every change of the shown value after construction goes through SetRawValue,
 * which updates the rectangle and the image.
 */
#include "Toolkit/UI/UIIncrementableGauge.h"

#include <algorithm>

#include "engine/core/Time.h"

namespace ORV::UvelToolkit::UI {

void UIIncrementableGauge::OnCreate() {
    currentLevel = 0;
    targetValue = 0.f;
    SetRawValue(0.f);
}

void UIIncrementableGauge::SetTargetValue(float value, int level) {
    if (value == targetValue && level == targetLevel) return;
    targetValue = std::clamp(value, 0.f, 1.f);
    targetLevel = level;
}

void UIIncrementableGauge::QuickResetToLevel(int level, float value) {
    targetValue = value;
    currentLevel = level;
    targetLevel = level;
    SetRawValue(value);
}

void UIIncrementableGauge::SetRawValue(float v) {
    currentValue = v;
    const float c = std::clamp(v, 0.f, 1.f);
    if (engine::ui::RectTransform* rect = gaugeRect.Get()) {
        // Starts from the present anchor so that an axis not followed keeps its value.
        engine::Vector2 anchor = rect->anchorMax;
        if (x) anchor.x = c;
        if (y) anchor.y = c;
        rect->anchorMax = anchor;
    }
    if (engine::ui::Image* image = gaugeImage.Get()) image->fillAmount = c * imageMaxFillRatio;
}

bool UIIncrementableGauge::IncValueToTarget(float target, float speed) {
    const float sign = target - currentValue >= 0.f ? 1.f : -1.f;
    const float next = currentValue + sign * engine::Time::FrameTime() * speed;
    const bool reached = sign > 0.f ? next >= target : next <= target;
    // Stops on the target instead of overshooting: from 0.95 towards 1, a step of 0.1 shows 1, not
    // 1.05.
    SetRawValue(reached ? target : next);
    return reached;
}

void UIIncrementableGauge::OnFrame() {
    if (currentLevel < targetLevel) {
        if (!smoothLevelUp) {
            ++currentLevel;
            SetRawValue(targetValue);
        } else if (IncValueToTarget(1.f, levelincSpeed)) {
            // The full bar wraps to empty, and the next frame goes on from the new level.
            ++currentLevel;
            SetRawValue(0.f);
        }
    } else if (currentLevel > targetLevel) {
        if (!smoothLevelDown) {
            --currentLevel;
            SetRawValue(targetValue);
        } else if (IncValueToTarget(0.f, levelincSpeed)) {
            --currentLevel;
            SetRawValue(1.f);
        }
    } else {
        IncValueToTarget(targetValue, targetValue > currentValue ? incSpeed : decSpeed);
    }
}

}  // namespace ORV::UvelToolkit::UI
