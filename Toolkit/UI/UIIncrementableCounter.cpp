/*
 * Counts a displayed number towards a target and writes it out as text. SetTargetValue only
 * records the target, the start time and the start value; OnFrame works out the value from the
 * time elapsed, so the pace does not depend on the frame rate. Both OnFrame and Init go through
 * SetCurrentValue, which formats the number and hands it to the text wrapper.
 */
#include "Toolkit/UI/UIIncrementableCounter.h"

#include <charconv>

#include "Toolkit/Localization/LocalizationManager.h"
#include "Toolkit/Localization/LocalizationUtils.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Time.h"

namespace ORV::UvelToolkit::UI {

namespace {
// Room for any 64-bit number in a short format without growing.
constexpr size_t TEXT_CAPACITY = 64;
}  // namespace

// The text's room is taken when the counter is made: its first value may come mid-race.
UIIncrementableCounter::UIIncrementableCounter() { formatted.reserve(TEXT_CAPACITY); }

UIIncrementableCounter::UIIncrementableCounter(const UIIncrementableCounter& o)
    : engine::Component(o), delay(o.delay), incDuration(o.incDuration), animator(o.animator), text(o.text),
      localized(o.localized), strFormat(o.strFormat), targetValue(o.targetValue),
      lastTargetChangeTime(o.lastTargetChangeTime), lastTargetChangeValue(o.lastTargetChangeValue), current(o.current) {
    // Copying a string need not carry its spare room over, so the copy reserves its own.
    formatted.reserve(TEXT_CAPACITY);
}

void UIIncrementableCounter::Init(std::int64_t value) {
    SetCurrentValue(value);
    // With both values equal OnFrame stays idle, which also ends a count that was under way.
    targetValue = value;
}

void UIIncrementableCounter::SetTargetValue(std::int64_t value) {
    if (value == targetValue) return;
    if (engine::Animator* a = animator.Get(); a && a->GetSceneObject().IsSelfActive()) {
        if (value > targetValue) {
            // The opposite trigger is cleared so that one still pending cannot fire after the new
            // one.
            a->ResetTrigger("Decrement");
            a->SetTrigger("Increment");
        } else {
            a->ResetTrigger("Increment");
            a->SetTrigger("Decrement");
        }
    }
    // Overwritten only now, since the direction above is judged against the old target.
    targetValue = value;
    lastTargetChangeTime = engine::Time::RealTime();
    lastTargetChangeValue = current;
}

void UIIncrementableCounter::OnFrame() {
    if (current == targetValue) return;
    const double t = engine::Time::RealTime() - lastTargetChangeTime;
    // Tested first, so an incDuration of 0 ends here and never reaches the division below.
    if (t >= static_cast<double>(delay) + static_cast<double>(incDuration)) {
        SetCurrentValue(targetValue);
    } else if (t >= delay) {
        // Both ends in float, as the tween the designers tuned against; truncated toward zero.
        const float from = static_cast<float>(lastTargetChangeValue);
        const float to = static_cast<float>(targetValue);
        const float fraction = static_cast<float>((t - delay) / incDuration);
        // From 100 to 200 with delay 0.5 and incDuration 1, t = 0.75 gives fraction 0.25 and shows
        // 125.
        SetCurrentValue(static_cast<std::int64_t>(from + (to - from) * fraction));
    }
}

const std::string& UIIncrementableCounter::LocalizedFormat() {
    const Localization::LocalizationManager* manager = Localization::LocalizationManager::Instance();
    const Localization::LocaleDef* locale = manager ? manager->CurrentLocale() : nullptr;
    if (!localizedValid || locale != localizedFrom || localizedKey != strFormat) {
        localizedFormat = Localization::LocalizationUtils::Localize(locale, strFormat);
        const std::string* separator = locale ? locale->keys.Find(DIGIT_GROUP_KEY) : nullptr;
        digitGroup = separator ? *separator : std::string();
        localizedKey = strFormat;
        localizedFrom = locale;
        localizedValid = true;
    }
    return localizedFormat;
}

void UIIncrementableCounter::SetCurrentValue(std::int64_t value) {
    current = value;
    char digits[24];
    const auto end = std::to_chars(digits, digits + sizeof digits, value).ptr;
    std::string_view number(digits, static_cast<size_t>(end - digits));
    // Digits grouped in threes, the separator between groups: "12,500" (sign kept in front).
    char grouped[64];
    if (localized && !strFormat.empty()) LocalizedFormat();  // brings digitGroup up to date
    // The 4-byte limit on the separator keeps the buffer large enough: 19 digits, a sign and six
    // separators take at most 44 of its 64 bytes.
    if (localized && !strFormat.empty() && !digitGroup.empty() && digitGroup.size() <= 4) {
        const size_t sign = number.front() == '-' ? 1 : 0;
        const size_t count = number.size() - sign;
        size_t n = 0;
        for (size_t i = 0; i < number.size(); ++i) {
            // A separator goes in where a multiple of three digits remains: in -12500 that is
            // before the 5, giving -12,500. Testing i > sign keeps one from landing ahead of the
            // first digit, as in -125.
            if (i > sign && (count - (i - sign)) % 3 == 0)
                for (char c : digitGroup) grouped[n++] = c;
            grouped[n++] = number[i];
        }
        number = std::string_view(grouped, n);
    }
    if (strFormat.empty()) {
        formatted.assign(number);
    } else {
        const std::string& format = localized ? LocalizedFormat() : strFormat;
        // A format that does not take one argument shows as it stands, so the fault is visible.
        if (!Localization::LocalizationUtils::TryFormatInto(format, number, formatted)) formatted.assign(format);
    }
    if (TextWrapper* wrapper = text.Get()) wrapper->SetText(formatted);
}

}  // namespace ORV::UvelToolkit::UI
