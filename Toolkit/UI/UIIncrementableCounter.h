#pragma once
// An animated number: a new target counts from the value shown to the target over incDuration
// seconds, after a wait of `delay`, and the text follows. It runs on real time, so it keeps
// counting while the game's time is slowed or stopped (a paused race's score still rolls).
//
// The value is interpolated in single precision, as a float tween would (values above 2^24 move
// in float-sized steps), and always lands exactly on the target. Formatting: the plain decimal
// form when strFormat is empty; otherwise strFormat as a composite format with {0} for the
// value, or, when `localized` is set, the current locale's text for the key strFormat; a
// localised counter also groups the digits of its value in threes with the locale's text for
// DIGIT_GROUP_KEY ("," in English, "." in German; a locale without the key does not group). A
// counting frame allocates nothing: the text is built in a buffer kept by the counter.
#include <cstdint>
#include <string>

#include "Toolkit/UI/TextWrapper.h"
#include "engine/core/Component.h"
#include "engine/render/anim/Animator.h"

namespace ORV::UvelToolkit::Localization {
class LocaleDef;
}

namespace ORV::UvelToolkit::UI {

class UIIncrementableCounter : public engine::Component {
public:
    static constexpr const char* DIGIT_GROUP_KEY = "digit_group";

    float delay = 0.f;                      // seconds of real time after a new target
    float incDuration = 0.1f;               // seconds of real time to count to the target
    engine::Ref<engine::Animator> animator;  // gets "Increment" / "Decrement"; may be empty
    engine::Ref<TextWrapper> text;           // where the value is written; may be empty
    bool localized = false;                  // strFormat is a localisation key
    std::string strFormat;                   // composite format with {0}; empty: plain number
    std::int64_t targetValue = 0;
    double lastTargetChangeTime = 0.0;       // real time of the last new target
    std::int64_t lastTargetChangeValue = 0;  // value shown then: where the count starts

    UIIncrementableCounter();
    UIIncrementableCounter(const UIIncrementableCounter& o);

    template <class V> void Visit(V& v) {
        v("delay", delay);
        v("incDuration", incDuration);
        v("animator", animator);
        v("text", text);
        v("localized", localized);
        v("strFormat", strFormat);
        v("targetValue", targetValue);
    }

    /// The value shown now.
    std::int64_t currentValue() const { return current; }

    /// Shows `value` at once and makes it the target: no trigger, no count.
    void Init(std::int64_t value);
    /// Counts to `value` (from the value shown now, after the full delay again); the animator
    /// gets "Increment" or "Decrement". Ignored when `value` is already the target.
    void SetTargetValue(std::int64_t value);

protected:
    void OnFrame() override;

private:
    void SetCurrentValue(std::int64_t value);
    const std::string& LocalizedFormat();

    std::int64_t current = 0;
    std::string formatted;  // the text written (reused)
    // The localised format and what it was looked up for: looked up again only when the
    // language or the key changes.
    std::string localizedFormat;
    std::string digitGroup;  // the locale's separator of thousands; empty: none
    std::string localizedKey;
    const Localization::LocaleDef* localizedFrom = nullptr;
    bool localizedValid = false;
};

}  // namespace ORV::UvelToolkit::UI
