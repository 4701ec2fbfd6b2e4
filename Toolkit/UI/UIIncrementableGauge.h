#pragma once
// A fill gauge with levels: the shown value (0..1 within the current level) runs towards the
// target value at a speed in fill units per second of game time; a change of level either jumps
// or, when smooth, first runs the fill to the end of the level (1 going up, 0 going down) and
// wraps. A jump of several levels goes one level at a time, and the run to the target value
// starts only once the levels agree.
//
// The fill shows through a rectangle's anchor maximum (x and / or y) and / or an image's fill
// amount (scaled by imageMaxFillRatio), both clamped to 0..1; CurrentValue keeps the unclamped
// value a quick reset may set.
#include "engine/core/Component.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"

namespace ORV::UvelToolkit::UI {

class UIIncrementableGauge : public engine::Component {
public:
    float incSpeed = 1.f;       // fill units per second, rising within a level
    float decSpeed = 1.f;       // falling within a level
    float levelincSpeed = 1.f;  // the run to the end of a level on a smooth level change
    engine::Ref<engine::ui::RectTransform> gaugeRect;  // anchor maximum follows; may be empty
    engine::Ref<engine::ui::Image> gaugeImage;         // fill amount follows; may be empty
    float imageMaxFillRatio = 1.f;                     // fill amount shown at value 1
    bool x = false;                                    // gaugeRect's axes that follow the value
    bool y = false;
    bool smoothLevelUp = false;
    bool smoothLevelDown = false;
    int currentLevel = 0;
    int targetLevel = 0;
    float targetValue = 0.f;

    template <class V> void Visit(V& v) {
        v("incSpeed", incSpeed);
        v("decSpeed", decSpeed);
        v("levelincSpeed", levelincSpeed);
        v("gaugeRect", gaugeRect);
        v("gaugeImage", gaugeImage);
        v("imageMaxFillRatio", imageMaxFillRatio);
        v("x", x);
        v("y", y);
        v("smoothLevelUp", smoothLevelUp);
        v("smoothLevelDown", smoothLevelDown);
    }

    /// The fill shown now (unclamped).
    float CurrentValue() const { return currentValue; }

    /// A new target (value clamped to 0..1), when it differs from the stored one.
    void SetTargetValue(float value, int level);
    /// Jumps: current and target level = `level`, shown and target value = `value` (unclamped).
    void QuickResetToLevel(int level, float value);

protected:
    /// Level 0, value 0.
    void OnCreate() override;
    void OnFrame() override;

private:
    void SetRawValue(float v);
    /// One frame's move towards `target`; true when it got there.
    bool IncValueToTarget(float target, float speed);

    float currentValue = 0.f;
};

}  // namespace ORV::UvelToolkit::UI
