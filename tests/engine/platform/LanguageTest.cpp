/*
 * Checks how locale names become a Language, which environment variable decides, and how an
 * override takes precedence. The environment cases pass their own lookup function, so they do not
 * depend on the variables of the machine running the tests.
 */
#include <gtest/gtest.h>

#include <map>
#include <string>

#include "engine/platform/Language.h"

using engine::Language;

// Case is ignored, "_" and "-" both separate the region, and a codeset after "." or a modifier
// after "@" does not matter. Chinese is split by region or script: TW, HK and Hant give
// traditional, a bare "zh" gives simplified.
TEST(Language, LocaleNamesParse) {
    struct Case {
        const char* locale;
        Language expected;
    };
    const Case cases[] = {
        {"fr_FR.UTF-8", Language::FRENCH},
        {"de_DE@euro", Language::GERMAN},
        {"EN_us", Language::ENGLISH},
        {"pt-BR", Language::PORTUGUESE},
        {"es", Language::SPANISH},
        {"zh_CN.UTF-8", Language::CHINESE_SIMPLIFIED},
        {"zh_TW.Big5", Language::CHINESE_TRADITIONAL},
        {"zh_HK", Language::CHINESE_TRADITIONAL},
        {"zh-Hant-TW", Language::CHINESE_TRADITIONAL},
        {"zh-Hans", Language::CHINESE_SIMPLIFIED},
        {"zh", Language::CHINESE_SIMPLIFIED},
        {"nb_NO", Language::NORWEGIAN},
        {"iw_IL", Language::HEBREW},
        {"sr@latin", Language::SERBIAN},
        {"C.UTF-8", Language::ENGLISH},
        {"POSIX", Language::ENGLISH},
        {"tlh_QO", Language::UNKNOWN},
        {"", Language::UNKNOWN},
        {"_FR", Language::UNKNOWN},
    };
    for (const Case& c : cases) EXPECT_EQ(engine::ParseLanguage(c.locale), c.expected) << c.locale;
}

// The order is LANGUAGE, LC_ALL, LC_MESSAGES, LANG. LANGUAGE is a colon-separated list, and if no
// entry is recognised the search moves on, whereas an unrecognised LC_ALL ends it.
TEST(Language, EnvironmentPrecedence) {
    struct Case {
        std::map<std::string, std::string> env;
        Language expected;
    };
    const Case cases[] = {
        {{{"LANG", "fr_FR.UTF-8"}}, Language::FRENCH},
        {{{"LC_MESSAGES", "de_DE"}, {"LANG", "fr_FR"}}, Language::GERMAN},
        {{{"LC_ALL", "it_IT"}, {"LC_MESSAGES", "de_DE"}, {"LANG", "fr_FR"}}, Language::ITALIAN},
        {{{"LANGUAGE", "ja:en"}, {"LC_ALL", "it_IT"}}, Language::JAPANESE},
        {{{"LANGUAGE", "xx:ko_KR"}, {"LANG", "fr_FR"}}, Language::KOREAN},  // first recognised entry
        {{{"LANGUAGE", "xx"}, {"LANG", "ru_RU"}}, Language::RUSSIAN},
        {{{"LC_ALL", ""}, {"LANG", "tr_TR"}}, Language::TURKISH},           // empty counts as unset
        {{{"LC_ALL", "klingon"}, {"LANG", "tr_TR"}}, Language::UNKNOWN},     // set, so it decides
        {{}, Language::UNKNOWN},
    };
    for (const Case& c : cases) {
        // Behaves like getenv: null means unset, which differs from a variable set to "". The
        // returned pointer stays valid because the map belongs to the case table.
        auto lookup = [&](const char* name) -> const char* {
            auto it = c.env.find(name);
            return it == c.env.end() ? nullptr : it->second.c_str();
        };
        EXPECT_EQ(engine::LanguageFromEnvironment(lookup), c.expected) << engine::LanguageName(c.expected);
    }
}

TEST(Language, OverrideWinsUntilCleared) {
    engine::SetSystemLanguageOverride(Language::DUTCH);
    EXPECT_EQ(engine::SystemLanguage(), Language::DUTCH);
    // UNKNOWN is not a language to report but the value that removes the override, which also
    // leaves later tests unaffected.
    engine::SetSystemLanguageOverride(Language::UNKNOWN);
    EXPECT_EQ(engine::SystemLanguage(),
              engine::LanguageFromEnvironment([](const char* n) -> const char* { return std::getenv(n); }));
}

TEST(Language, NamesAndCodesRoundTrip) {
    // UNKNOWN ends the loop below, so the languages must fill 0 to 41 without gaps. A new language
    // placed before it shifts this number.
    EXPECT_EQ(static_cast<int>(Language::UNKNOWN), 42);
    for (int i = 0; i < static_cast<int>(Language::UNKNOWN); ++i) {
        auto l = static_cast<Language>(i);
        EXPECT_NE(engine::LanguageName(l), "Unknown") << i;
        EXPECT_EQ(engine::ParseLanguage(engine::LanguageCode(l)), l) << engine::LanguageName(l);
    }
    EXPECT_EQ(engine::LanguageName(Language::CHINESE_TRADITIONAL), "ChineseTraditional");
    EXPECT_EQ(engine::LanguageCode(Language::UNKNOWN), "");
    // A number outside the enum must get the fallback name and not index past the names.
    EXPECT_EQ(engine::LanguageName(static_cast<Language>(99)), "Unknown");
}
