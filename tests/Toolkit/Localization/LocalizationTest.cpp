// Language choice, lookup markers and indexed formatting.
#include <gtest/gtest.h>

#include "Toolkit/Localization/LocalizationManager.h"
#include "Toolkit/Localization/LocalizationUtils.h"
#include "engine/core/Log.h"
#include "engine/core/Scene.h"
#include "engine/platform/Language.h"

using namespace engine;
using namespace ORV::UvelToolkit::Localization;

namespace {

// Builds one language table from key and text pairs. The caller owns the result and must keep it
// alive while a LocalesList points to it.
std::unique_ptr<LocaleDef> MakeLocale(Language lang, const char* code, std::vector<std::pair<std::string, std::string>> keys) {
    auto l = std::make_unique<LocaleDef>();
    l->language = lang;
    l->languageCode = code;
    for (auto& [k, v] : keys) l->keys.Add(k, v);
    return l;
}

// Gives each test three tables in a fixed order: English comes first and so acts as the fallback,
// and two French tables compete for the same language. The list holds plain pointers, while the
// fixture owns the tables.
class Localization : public ::testing::Test {
protected:
    void SetUp() override {
        english = MakeLocale(Language::ENGLISH, "EN", {{"play", "Play"}, {"level", "Level {0}"}, {"two", "{0} of {1}"}});
        french = MakeLocale(Language::FRENCH, "FR", {{"play", "Jouer"}});
        french2 = MakeLocale(Language::FRENCH, "FR2", {{"play", "Jouer 2"}});
        list.locales = {english.get(), french.get(), french2.get()};
    }
    // Clears the language override, so that a device language chosen by one test does not carry
    // over into the next.
    void TearDown() override { SetSystemLanguageOverride(Language::UNKNOWN); }
    LocalizationManager& Manager(bool autoSet) {
        SceneObject* o = scene.CreateObject("Localization");
        // The object stays inactive until the list and the flag are set, because the manager must
        // find both in place when activation starts it. With autoSet true, a table is already
        // chosen when this function returns.
        o->SetActive(false);
        auto* m = o->AddComponent<LocalizationManager>();
        m->localesList = &list;
        m->autoSetLang = autoSet;
        o->SetActive(true);
        return *m;
    }
    // Members are destroyed in reverse order: the scene with its manager goes first, then the
    // list, then the tables, so no pointer outlives its table.
    std::unique_ptr<LocaleDef> english, french, french2;
    LocalesList list;
    Scene scene;
};

}  // namespace

TEST_F(Localization, DeviceLanguageWithoutATableFallsBackToTheFirst) {
    SetSystemLanguageOverride(Language::GERMAN);
    LogCapture log;
    LocalizationManager& m = Manager(true);
    EXPECT_EQ(m.CurrentLocale(), english.get());
    EXPECT_TRUE(log.Contains(LogLevel::INFO, "No specific locale found for languageGerman. Using default : English"));
    EXPECT_EQ(m.Localize("play"), "Play");
}

TEST_F(Localization, TheFirstTableOfTheLanguageWins) {
    SetSystemLanguageOverride(Language::FRENCH);
    LocalizationManager& m = Manager(true);
    EXPECT_EQ(m.CurrentLocale(), french.get());
    int changes = 0;
    // Subscribed after start-up, so the automatic choice is not counted. The one change comes from
    // SetLanguage, which raises the event although the table stays the same.
    m.OnLangChanged.Subscribe([&] { ++changes; });
    m.SetLanguage(Language::UNKNOWN);  // the device's language
    EXPECT_EQ(m.CurrentLocale(), french.get());
    EXPECT_EQ(changes, 1);
}

TEST_F(Localization, WithoutAutoSetEveryLookupShowsTheNoLocaleMarker) {
    LocalizationManager& m = Manager(false);
    EXPECT_EQ(m.CurrentLocale(), nullptr);
    EXPECT_EQ(m.Localize("play"), "#####");
    // An empty key gives empty text even without a table, so the marker is for real keys only.
    EXPECT_EQ(m.Localize(""), "");
}

TEST_F(Localization, NoLocaleDefinedIsAnErrorAndRaisesNothing) {
    // Emptied before the manager starts; the manager is given a pointer to this same list.
    list.locales.clear();
    LocalizationManager& m = Manager(false);
    int changes = 0;
    m.OnLangChanged.Subscribe([&] { ++changes; });
    LogCapture log;
    m.SetLanguage(Language::ENGLISH);
    EXPECT_TRUE(log.Contains(LogLevel::ERROR, "No locale defined"));
    EXPECT_EQ(changes, 0);
    EXPECT_EQ(m.CurrentLocale(), nullptr);
}

TEST(LocalizationUtils, LookupMarkers) {
    auto en = MakeLocale(Language::ENGLISH, "EN", {{"a", "A"}});
    EXPECT_EQ(LocalizationUtils::Localize(en.get(), "a"), "A");
    EXPECT_EQ(LocalizationUtils::Localize(en.get(), "missing"), "#missing#");
    EXPECT_EQ(LocalizationUtils::Localize(nullptr, "a"), "#####");
    // With both a null table and an empty key, the empty key decides the result.
    EXPECT_EQ(LocalizationUtils::Localize(nullptr, ""), "");
}

// One row of the format table; result is compared only when ok is true.
struct FormatCase {
    const char* format;
    std::vector<std::string> args;
    bool ok;
    const char* result;
};

// Doubled braces stand for literal ones, so "{{0}} is {0}" with "x" gives "{0} is x". What follows
// a colon is dropped: "{0:0.0}" with "3" gives "3", not "3.0". The failing rows are an index past
// the arguments, an unclosed brace, a stray closing brace and an index that is not a number.
TEST(LocalizationUtils, FormatTable) {
    const FormatCase cases[] = {
        {"Level {0}", {"5"}, true, "Level 5"},
        {"{1} then {0}", {"a", "b"}, true, "b then a"},
        {"{{0}} is {0}", {"x"}, true, "{0} is x"},
        {"{0:0.0} coins", {"3"}, true, "3 coins"},
        {"no placeholder", {}, true, "no placeholder"},
        {"{1}", {"only one"}, false, ""},
        {"{0", {"a"}, false, ""},
        {"a } b", {}, false, ""},
        {"{x}", {"a"}, false, ""},
    };
    for (const FormatCase& c : cases) {
        // A preset value shows that a failed call leaves the output as it was, instead of clearing
        // it or writing half a result.
        std::string out = "untouched";
        EXPECT_EQ(LocalizationUtils::TryFormat(c.format, c.args, out), c.ok) << c.format;
        EXPECT_EQ(out, c.ok ? c.result : "untouched") << c.format;
    }
}

TEST_F(Localization, FormatMismatchWarnsAndReturnsTheText) {
    SetSystemLanguageOverride(Language::ENGLISH);
    LocalizationManager& m = Manager(true);
    // One argument fits "level", which uses index 0 only, but not "two", which also asks for index
    // 1.
    std::vector<std::string> five{"5"};
    EXPECT_EQ(m.LocalizeFormat("level", five), "Level 5");
    LogCapture log;
    EXPECT_EQ(m.LocalizeFormat("two", five), "{0} of {1}");
    EXPECT_TRUE(log.Contains(LogLevel::WARNING, "Locale key two does not match the required format"));
}

TEST_F(Localization, ATableThatLacksKeysIsNamedOnceAndShowsThemFramed) {
    struct Case {
        Language lang;
        int warnings;
        const char* shown;  // what "level" shows
    } cases[] = {
        {Language::FRENCH, 1, "#level#"},   // French has "play" only
        {Language::ENGLISH, 0, "Level {0}"},  // the fallback is the measure, never short of itself
        {Language::GERMAN, 0, "Level {0}"},   // no German table: English, complete
    };
    // Started without a language, so that each table is chosen by SetLanguage inside the loop,
    // where the log is captured.
    LocalizationManager& m = Manager(false);
    for (const Case& c : cases) {
        // A new capture for each row keeps the warnings of one switch out of the next row's count.
        LogCapture log;
        m.SetLanguage(c.lang);
        EXPECT_EQ(log.Count(LogLevel::WARNING), c.warnings) << LanguageName(c.lang);
        EXPECT_EQ(m.Localize("level"), c.shown);
        // Only the French row shows "#level#", and that table lacks "two" as well, so both keys
        // are framed together or not at all.
        EXPECT_EQ(m.Localize("two"), std::string(c.shown) == "#level#" ? "#two#" : "{0} of {1}");
        // Repeats a lookup that fails in the French row, to show that the warning belongs to the
        // switch of language and not to each missing key read.
        for (int i = 0; i < 20; ++i) (void)m.Localize("level");
        EXPECT_EQ(log.Count(LogLevel::WARNING), c.warnings) << "lookups add nothing";
        if (c.warnings) {
            EXPECT_TRUE(log.Contains(LogLevel::WARNING, "Locale FR lacks 2 keys of EN, shown as #key#: level, two"));
        }
    }
}
