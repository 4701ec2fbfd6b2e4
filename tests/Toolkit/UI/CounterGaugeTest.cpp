// The animated number and the fill gauge: when they count and fill, on which clock, and what they
// show on the way.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "../../engine/ui/UiTestKit.h"
#include "Toolkit/Localization/LocalizationManager.h"
#include "Toolkit/UI/UIIncrementableCounter.h"
#include "Toolkit/UI/UIIncrementableGauge.h"
#include "engine/core/Time.h"
#include "support/AllocationCounter.h"

namespace {

using ORV::UvelToolkit::UI::UIIncrementableCounter;
using ORV::UvelToolkit::UI::UIIncrementableGauge;

// Frames of 0.25 s: exact in binary, so the time boundaries are exact.
constexpr float DT = 0.25f;

// With a delay of 0.5 s and a count of 1 s, frames of 0.25 s split a change into two frames of
// waiting and four of counting. The value first moves on the third frame, by a quarter of the way,
// and lands on the sixth.
class Counter : public ui_test::UiTest {
protected:
    void SetUp() override {
        UiTest::SetUp();
        engine::SceneObject* o = scene->CreateObject("Score");
        label = o->AddComponent<engine::ui::Label>();
        counter = o->AddComponent<UIIncrementableCounter>();
        // The counter writes through this wrapper, which shares the object with the label, so the
        // tests can read the shown text from the label.
        counter->text = o->AddComponent<TextWrapper>();
        counter->delay = 0.5f;
        counter->incDuration = 1.f;
    }
    void Frames(int n) {
        for (int i = 0; i < n; ++i) scene->Frame(DT);
    }
    engine::ui::Label* label = nullptr;
    UIIncrementableCounter* counter = nullptr;
};

TEST_F(Counter, CountsAfterTheDelayAndLandsOnTheTarget) {
    // Init shows its value at once, without waiting for a frame.
    counter->Init(10);
    EXPECT_EQ(label->Text(), "10");
    counter->SetTargetValue(110);
    Frames(2);  // 0.5 s: the delay is just over, nothing counted yet
    EXPECT_EQ(counter->currentValue(), 10);
    Frames(1);  // a quarter of the count
    // A quarter of the way from 10 to 110 is 10 + 0.25 * 100 = 35.
    EXPECT_EQ(counter->currentValue(), 35);
    EXPECT_EQ(label->Text(), "35");
    Frames(3);
    EXPECT_EQ(counter->currentValue(), 110);
    EXPECT_EQ(label->Text(), "110");
}

TEST_F(Counter, RunsOnRealTimeWhileGameTimeIsStopped) {
    counter->Init(0);
    // With the game clock stopped, a counter running on game time would stay at 0. Six frames are
    // 1.5 s of real time, exactly the delay plus the count.
    engine::Time::Current().timeScale = 0.f;
    counter->SetTargetValue(8);
    Frames(6);
    EXPECT_EQ(counter->currentValue(), 8);
}

TEST_F(Counter, TheCurrentTargetAgainNeitherTriggersNorRestarts) {
    counter->Init(0);
    counter->SetTargetValue(100);
    Frames(3);
    EXPECT_EQ(counter->currentValue(), 25);
    const double started = counter->lastTargetChangeTime;
    // A restart would put the counter back into its delay and hold it at 25. Because the repeated
    // target is ignored, the fourth frame reaches half of the count, 50.
    counter->SetTargetValue(100);
    EXPECT_EQ(counter->lastTargetChangeTime, started);
    Frames(1);
    EXPECT_EQ(counter->currentValue(), 50);
}

TEST_F(Counter, ANewTargetWhileCountingStartsFromTheValueShownAfterTheFullDelay) {
    counter->Init(0);
    counter->SetTargetValue(100);
    Frames(3);
    ASSERT_EQ(counter->currentValue(), 25);
    // The new count starts at 25, the value on show, and not at 0 or 100, so the number does not
    // jump when the target changes in mid-count.
    counter->SetTargetValue(225);
    EXPECT_EQ(counter->lastTargetChangeValue, 25);
    Frames(2);  // the delay again
    EXPECT_EQ(counter->currentValue(), 25);
    Frames(1);
    EXPECT_EQ(counter->currentValue(), 75);  // a quarter of 25 -> 225
}

TEST_F(Counter, ATargetSetWhileInactiveCountsOnlyOnceActiveAndMayShowAtOnce) {
    counter->Init(0);
    counter->GetSceneObject().SetActive(false);
    counter->SetTargetValue(40);
    // Eight frames are 2 s, longer than the 1.5 s a change takes. The start time was noted when
    // the target was set and inactivity does not stop the clock, so the first active frame already
    // lies past the end.
    Frames(8);
    EXPECT_EQ(counter->currentValue(), 0);
    counter->GetSceneObject().SetActive(true);
    Frames(1);
    EXPECT_EQ(counter->currentValue(), 40);  // delay and count long over: the target at once
}

TEST_F(Counter, LargeValuesStepInSinglePrecisionButEndExactly) {
    // 16777217 needs 25 bits and a float holds 24, so as a float it becomes 16777216. Steps on the
    // way may lose the last digit, a quarter being 4194304, but the end must show the stored
    // integer and not a rounded product.
    const std::int64_t big = (std::int64_t{1} << 24) + 1;  // not a float
    counter->Init(0);
    counter->SetTargetValue(big);
    Frames(3);
    EXPECT_EQ(counter->currentValue() % 2, 0);  // floats this large are even
    Frames(4);
    EXPECT_EQ(counter->currentValue(), big);
}

TEST_F(Counter, WithoutCountTimeTheTargetShowsOnceTheDelayHasPassed) {
    // A count time of zero leaves no fraction to work out: the start value holds for the first
    // frame, and the target appears on the second, when 0.5 s have passed.
    counter->incDuration = 0.f;
    counter->Init(3);
    counter->SetTargetValue(9);
    Frames(1);
    EXPECT_EQ(counter->currentValue(), 3);
    Frames(1);
    EXPECT_EQ(counter->currentValue(), 9);
}

// Doubled braces stand for a literal brace, so "{{{0}}}" wraps -5 in one pair. A format that
// cannot be used does not fail: it is shown as it stands, and a localized key without a language
// gives a row of hash signs.
TEST_F(Counter, FormatsTheValue) {
    struct Case {
        const char* format;
        bool localized;
        std::int64_t value;
        const char* shown;
    };
    const Case cases[] = {
        {"", false, 42, "42"},
        {"{0}", false, 42, "42"},
        {"+{0}", false, 7, "+7"},
        {"{{{0}}}", false, -5, "{-5}"},
        {"LEVEL {0}", false, 12, "LEVEL 12"},
        {"{1}", false, 3, "{1}"},           // not a one-argument format: shown as it stands
        {"Level_Format", true, 12, "#####"},  // no language chosen
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.format);
        // Both fields are set before Init because Init builds the text from them.
        counter->strFormat = k.format;
        counter->localized = k.localized;
        counter->Init(k.value);
        EXPECT_EQ(label->Text(), k.shown);
    }
}

// A counter first set mid-race (the score's first points) must not take memory for its text.
TEST_F(Counter, TheFirstValueShownTakesNoMemoryForItsText) {
    // This counter has neither label nor wrapper, so the measurement covers its own text and not
    // what a label might allocate. The format is assigned before counting starts for the same
    // reason.
    engine::SceneObject* o = scene->CreateObject("Bare");
    auto* bare = o->AddComponent<UIIncrementableCounter>();
    bare->strFormat = "+{0}";
    const tr::AllocationCounter count;
    // With the plus sign this makes 21 characters. It is one above the lowest 64-bit value, which
    // cannot be written directly as a negated literal because its positive part does not fit.
    bare->Init(-9223372036854775807);  // longer than a short string holds in place
    EXPECT_EQ(count.Count(), 0);
}

TEST_F(Counter, ALocalizedFormatFollowsTheLanguage) {
    using namespace ORV::UvelToolkit::Localization;
    LocaleDef en, fr;
    en.language = engine::Language::ENGLISH;
    en.keys.Add("Level_Format", "LEVEL {0}");
    fr.language = engine::Language::FRENCH;
    fr.keys.Add("Level_Format", "NIVEAU {0}");
    LocalesList list;
    list.locales = {&en, &fr};
    auto* manager = scene->CreateObject("Locales")->AddComponent<LocalizationManager>();
    manager->localesList = &list;
    manager->SetLanguage(engine::Language::ENGLISH);
    // For a localized counter the format field holds a key, and the real format comes from the
    // table of the current language.
    counter->strFormat = "Level_Format";
    counter->localized = true;
    counter->Init(4);
    EXPECT_EQ(label->Text(), "LEVEL 4");
    manager->SetLanguage(engine::Language::FRENCH);
    // The new language is picked up when the text is built again, here by a fresh Init.
    counter->Init(5);
    EXPECT_EQ(label->Text(), "NIVEAU 5");
}

TEST_F(Counter, ALocalizedCounterGroupsItsDigitsAsItsLanguageWrites) {
    using namespace ORV::UvelToolkit::Localization;
    LocaleDef en, de, none;
    en.language = engine::Language::ENGLISH;
    en.keys.Add("Coins", "{0}");
    // The group separator is an ordinary entry in each language's table, so a language chooses its
    // own or, by leaving it out, none.
    en.keys.Add(UIIncrementableCounter::DIGIT_GROUP_KEY, ",");
    de.language = engine::Language::GERMAN;
    de.keys.Add("Coins", "{0} Münzen");
    de.keys.Add(UIIncrementableCounter::DIGIT_GROUP_KEY, ".");
    none.language = engine::Language::FRENCH;  // no separator in its table: digits stay together
    none.keys.Add("Coins", "{0}");
    LocalesList list;
    list.locales = {&en, &de, &none};
    auto* manager = scene->CreateObject("Locales")->AddComponent<LocalizationManager>();
    manager->localesList = &list;
    struct Case {
        engine::Language language;
        std::int64_t value;
        const char* shown;
    };
    // The values sit on the edges of grouping: 999 is the last without a separator and 1000 the
    // first with one. In -100 the minus must not count as a digit, or a separator would follow it.
    // The largest 64-bit value needs the most room, 19 digits and 6 separators.
    const Case cases[] = {
        {engine::Language::ENGLISH, 7, "7"},
        {engine::Language::ENGLISH, 999, "999"},
        {engine::Language::ENGLISH, 1000, "1,000"},
        {engine::Language::ENGLISH, 12500, "12,500"},
        {engine::Language::ENGLISH, -1234567, "-1,234,567"},
        {engine::Language::ENGLISH, -100, "-100"},
        {engine::Language::ENGLISH, INT64_MAX, "9,223,372,036,854,775,807"},
        {engine::Language::GERMAN, 2450, "2.450 Münzen"},
        {engine::Language::FRENCH, 2450, "2450"},
    };
    counter->strFormat = "Coins";
    counter->localized = true;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.shown);
        manager->SetLanguage(c.language);
        counter->Init(c.value);
        EXPECT_EQ(label->Text(), c.shown);
    }
    // A counter that is not localised never groups, whatever the language.
    manager->SetLanguage(engine::Language::ENGLISH);
    counter->localized = false;
    counter->strFormat = "{0}";
    counter->Init(12500);
    EXPECT_EQ(label->Text(), "12500");
}

// The gauge shows one value in two ways: as the right anchor of a stretched rectangle, and as an
// image's fill amount scaled by 0.5, so a full gauge fills half the image. Only x is switched on,
// so the rectangle's height must stay as it is.
class Gauge : public ui_test::UiTest {
protected:
    void SetUp() override {
        UiTest::SetUp();
        engine::SceneObject* canvas = MakeCanvas("Canvas");
        engine::SceneObject* bar = MakeRect("Bar", canvas, ui_test::Centred({0, 0}, {400, 40}));
        image = bar->AddComponent<engine::ui::Image>();
        rect = engine::ui::RectTransform::Of(*MakeRect("Fill", bar, ui_test::Stretched()));
        gauge = scene->CreateObject("Gauge")->AddComponent<UIIncrementableGauge>();
        gauge->gaugeImage = image;
        gauge->gaugeRect = rect;
        gauge->x = true;
        gauge->imageMaxFillRatio = 0.5f;
    }
    void Frames(int n) {
        for (int i = 0; i < n; ++i) scene->Frame(DT);
    }
    engine::ui::Image* image = nullptr;
    engine::ui::RectTransform* rect = nullptr;
    UIIncrementableGauge* gauge = nullptr;
};

// Speeds are in full gauges per second, so 1 moves the value 0.25 a frame, and the image shows
// 0.25 * 0.5 = 0.125. The target of 0.5 is reached on the second frame and held on the third;
// going down at speed 2 covers it in one frame.
TEST_F(Gauge, FillsAtItsSpeedsAndShowsThroughRectAndImage) {
    gauge->incSpeed = 1.f;
    gauge->decSpeed = 2.f;
    gauge->SetTargetValue(0.5f, 0);
    Frames(1);
    EXPECT_FLOAT_EQ(gauge->CurrentValue(), 0.25f);
    EXPECT_FLOAT_EQ(rect->anchorMax.x, 0.25f);
    EXPECT_FLOAT_EQ(rect->anchorMax.y, 1.f);  // y does not follow
    EXPECT_FLOAT_EQ(image->fillAmount, 0.125f);
    Frames(2);
    EXPECT_FLOAT_EQ(gauge->CurrentValue(), 0.5f);
    gauge->SetTargetValue(0.f, 0);
    Frames(1);  // down at twice the speed
    EXPECT_FLOAT_EQ(gauge->CurrentValue(), 0.f);
}

// At level speed 2 the value gains 0.5 a frame, so each level takes two frames and the wrap shows
// as 0 on the next level. Once level 2 is reached, the ordinary speed of 1 takes over until the
// target of 0.5, where the value stays.
TEST_F(Gauge, TwoLevelsUpSmoothlyFillTwiceBeforeRunningToTheTarget) {
    gauge->smoothLevelUp = true;
    gauge->levelincSpeed = 2.f;
    gauge->incSpeed = 1.f;
    gauge->SetTargetValue(0.5f, 2);
    std::string trace;
    for (int i = 0; i < 8; ++i) {
        Frames(1);
        // The value is logged as a whole percentage. The cast cuts off fractions, which loses
        // nothing here because steps of 0.25 are exact.
        trace += std::to_string(gauge->currentLevel) + ":" + std::to_string(static_cast<int>(gauge->CurrentValue() * 100)) + " ";
    }
    // 0 -> 0.5 -> full, wrap to 0 on level 1; again; then 0.25 a frame at incSpeed.
    EXPECT_EQ(trace, "0:50 1:0 1:50 2:0 2:25 2:50 2:50 2:50 ");
}

TEST_F(Gauge, ALevelDownWithoutSmoothingShowsTheTargetAtOnce) {
    // The quick reset puts level and value in place directly, giving a state from which the target
    // lies one level lower.
    gauge->QuickResetToLevel(3, 0.8f);
    gauge->SetTargetValue(0.3f, 2);
    Frames(1);
    EXPECT_EQ(gauge->currentLevel, 2);
    EXPECT_FLOAT_EQ(gauge->CurrentValue(), 0.3f);
}

// SetTargetValue limits its argument to a full gauge, while QuickResetToLevel stores 1.5 as both
// value and target. The limit is then applied on display: the anchor stops at 1, and the image at
// 0.5 instead of 1.5 * 0.5 = 0.75.
TEST_F(Gauge, TargetsAreClampedButAQuickResetIsNot) {
    gauge->SetTargetValue(1.5f, 0);
    EXPECT_FLOAT_EQ(gauge->targetValue, 1.f);
    gauge->QuickResetToLevel(1, 1.5f);
    EXPECT_FLOAT_EQ(gauge->CurrentValue(), 1.5f);
    EXPECT_FLOAT_EQ(gauge->targetValue, 1.5f);
    EXPECT_FLOAT_EQ(rect->anchorMax.x, 1.f);  // shown full
    EXPECT_FLOAT_EQ(image->fillAmount, 0.5f);
}

}  // namespace
