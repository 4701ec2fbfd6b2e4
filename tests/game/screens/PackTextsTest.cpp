// The pack's texts: every language has every key of the English table and no other, each with a
// text of its own (not the English one left in place), and every key that a screen template or
// the code asks for is in the English table, so no screen ever shows a bare key.
#include <gtest/gtest.h>

#include <cctype>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <string>

#include "Toolkit/Localization/LocaleDef.h"
#include "Toolkit/UI/UIIncrementableCounter.h"
#include "engine/assets/AssetDatabase.h"
#include "engine/core/Json.h"

namespace {

using ORV::UvelToolkit::Localization::LocaleDef;
using ORV::UvelToolkit::Localization::LocalesList;

std::map<std::string, std::string> Table(const LocaleDef& locale) {
    std::map<std::string, std::string> t;
    for (const auto& [key, text] : locale.keys) t[key] = text;
    return t;
}

bool HasLetters(const std::string& text) {
    // Placeholders ("{0}") are not words; any byte of a multi-byte letter counts.
    std::string words;
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '{') {
            while (i < text.size() && text[i] != '}') ++i;
            continue;
        }
        words += text[i];
    }
    for (unsigned char c : words)
        if (std::isalpha(c) || c >= 0x80) return true;
    return false;
}

/// Texts that are rightly the same words as in English.
const std::map<std::string, std::set<std::string>> SAME_AS_ENGLISH = {
    {"FR", {"debug_sections"}},    // "Sections..."
    {"DE", {"vibration", "fps"}},  // "Vibration", "FPS"
    {"ES", {"no", "fps"}},         // "No", "FPS"
};

/// Every text key the object tree `j` asks for: labels' keys and the keys of counters whose
/// format is localised, in objects and in the overrides of nested templates.
void CollectKeys(const engine::Json& j, const std::string& type, const std::string& where,
                 std::map<std::string, std::string>& keys) {
    if (j.is_array()) {
        for (const engine::Json& e : j) CollectKeys(e, "", where, keys);
        return;
    }
    if (!j.is_object()) return;
    const std::string t = j.contains("$type") && j["$type"].is_string() ? j["$type"].get<std::string>() : type;
    if (t == "LocalizedText" && j.contains("key") && j["key"].is_string()) keys.emplace(j["key"], where);
    if (t == "UIIncrementableCounter" && j.value("localized", false) && j.contains("strFormat"))
        keys.emplace(j["strFormat"], where);
    for (const auto& [name, value] : j.items()) {
        // {"components": {"LocalizedText": {...}}} in a nested template's overrides.
        if (name == "components" && value.is_object()) {
            for (const auto& [componentType, fields] : value.items()) CollectKeys(fields, componentType, where, keys);
            continue;
        }
        CollectKeys(value, "", where, keys);
    }
}

class PackTexts : public ::testing::Test {
protected:
    engine::AssetDatabase db{engine::AssetDatabase::DefaultRoot()};
};

TEST_F(PackTexts, EveryLanguageTranslatesEveryEnglishKeyAndNoOther) {
    const LocalesList* list = db.Load<LocalesList>("locales/locales.json");
    ASSERT_NE(list, nullptr);
    ASSERT_GE(list->locales.size(), 2u);
    const LocaleDef* en = list->locales.front().Get();
    ASSERT_NE(en, nullptr);
    ASSERT_EQ(en->languageCode, "EN") << "English is the fallback";
    const auto english = Table(*en);
    ASSERT_FALSE(english.empty());
    for (size_t i = 1; i < list->locales.size(); ++i) {
        const LocaleDef* locale = list->locales[i].Get();
        ASSERT_NE(locale, nullptr);
        SCOPED_TRACE(locale->languageCode);
        const auto texts = Table(*locale);
        const auto same = SAME_AS_ENGLISH.find(locale->languageCode);
        for (const auto& [key, text] : english) {
            const auto found = texts.find(key);
            if (found == texts.end()) {
                ADD_FAILURE() << "missing key " << key;
                continue;
            }
            EXPECT_FALSE(found->second.empty()) << key;
            const bool allowed = !HasLetters(text) || (same != SAME_AS_ENGLISH.end() && same->second.count(key));
            if (!allowed) {
                EXPECT_NE(found->second, text) << key << " is still the English text";
            }
        }
        for (const auto& [key, text] : texts) EXPECT_TRUE(english.count(key)) << "key " << key << " is not in English";
    }
}

TEST_F(PackTexts, EveryKeyTheScreensAskForIsInTheEnglishTable) {
    std::map<std::string, std::string> wanted;  // key -> a file that asks for it
    for (const char* folder : {"ui", "scenes"}) {
        for (const auto& entry : std::filesystem::directory_iterator(db.Root() / folder)) {
            if (entry.path().extension() != ".json") continue;
            std::ifstream in(entry.path());
            const engine::Json j = engine::Json::parse(in, nullptr, false);
            ASSERT_FALSE(j.is_discarded()) << entry.path();
            CollectKeys(j, "", entry.path().filename().string(), wanted);
        }
    }
    // The walk finds both labels and localised counters.
    for (const char* key : {"play", "level", "debug_title"}) ASSERT_TRUE(wanted.count(key)) << key;
    wanted.emplace(ORV::UvelToolkit::UI::UIIncrementableCounter::DIGIT_GROUP_KEY, "UIIncrementableCounter");

    const LocalesList* list = db.Load<LocalesList>("locales/locales.json");
    ASSERT_NE(list, nullptr);
    ASSERT_FALSE(list->locales.empty());
    const auto english = Table(*list->locales.front().Get());
    for (const auto& [key, file] : wanted) EXPECT_TRUE(english.count(key)) << file << " asks for " << key;
}

}  // namespace
