/*
 * Works out the device's language from locale text, and maps languages to names and codes.
 * ParseLanguage() does the matching: it cuts the language part off the locale, sends Chinese to
 * its own test, then tries the aliases before the main table. LanguageFromEnvironment() feeds it
 * the environment variables in order of priority, and SystemLanguage() uses that result only while
 * no override is set.
 */
#include "engine/platform/Language.h"

#include <cctype>
#include <cstdlib>
#include <string>

namespace engine {

namespace {

struct LanguageInfo {
    Language language;
    std::string_view name;
    std::string_view code;
};

// Lookups compare the language field, so the order of rows is free. Codes are matched against
// lower-case text; the two Chinese codes only serve LanguageCode(), since ParseLanguage() cuts at
// the hyphen. UNKNOWN has no row, which is how it reaches the fallbacks.
constexpr LanguageInfo LANGUAGES[] = {
    {Language::AFRIKAANS, "Afrikaans", "af"},
    {Language::ARABIC, "Arabic", "ar"},
    {Language::BASQUE, "Basque", "eu"},
    {Language::BELARUSIAN, "Belarusian", "be"},
    {Language::BULGARIAN, "Bulgarian", "bg"},
    {Language::CATALAN, "Catalan", "ca"},
    {Language::CHINESE_SIMPLIFIED, "ChineseSimplified", "zh-Hans"},
    {Language::CHINESE_TRADITIONAL, "ChineseTraditional", "zh-Hant"},
    {Language::CROATIAN, "Croatian", "hr"},
    {Language::CZECH, "Czech", "cs"},
    {Language::DANISH, "Danish", "da"},
    {Language::DUTCH, "Dutch", "nl"},
    {Language::ENGLISH, "English", "en"},
    {Language::ESTONIAN, "Estonian", "et"},
    {Language::FINNISH, "Finnish", "fi"},
    {Language::FRENCH, "French", "fr"},
    {Language::GERMAN, "German", "de"},
    {Language::GREEK, "Greek", "el"},
    {Language::HEBREW, "Hebrew", "he"},
    {Language::HINDI, "Hindi", "hi"},
    {Language::HUNGARIAN, "Hungarian", "hu"},
    {Language::ICELANDIC, "Icelandic", "is"},
    {Language::INDONESIAN, "Indonesian", "id"},
    {Language::ITALIAN, "Italian", "it"},
    {Language::JAPANESE, "Japanese", "ja"},
    {Language::KOREAN, "Korean", "ko"},
    {Language::LATVIAN, "Latvian", "lv"},
    {Language::LITHUANIAN, "Lithuanian", "lt"},
    {Language::NORWEGIAN, "Norwegian", "no"},
    {Language::POLISH, "Polish", "pl"},
    {Language::PORTUGUESE, "Portuguese", "pt"},
    {Language::ROMANIAN, "Romanian", "ro"},
    {Language::RUSSIAN, "Russian", "ru"},
    {Language::SERBIAN, "Serbian", "sr"},
    {Language::SLOVAK, "Slovak", "sk"},
    {Language::SLOVENIAN, "Slovenian", "sl"},
    {Language::SPANISH, "Spanish", "es"},
    {Language::SWEDISH, "Swedish", "sv"},
    {Language::THAI, "Thai", "th"},
    {Language::TURKISH, "Turkish", "tr"},
    {Language::UKRAINIAN, "Ukrainian", "uk"},
    {Language::VIETNAMESE, "Vietnamese", "vi"},
};

// Codes that mean a listed language but are not its ISO 639-1 code.
struct Alias {
    // Must be lower case, because ParseLanguage() lowers the text before comparing.
    std::string_view code;
    Language language;
};
constexpr Alias ALIASES[] = {
    {"nb", Language::NORWEGIAN}, {"nn", Language::NORWEGIAN},  {"iw", Language::HEBREW},
    {"in", Language::INDONESIAN}, {"c", Language::ENGLISH},
    {"posix", Language::ENGLISH}, {"zh", Language::CHINESE_SIMPLIFIED},
};

// UNKNOWN stands for no override.
Language g_override = Language::UNKNOWN;

std::string Lower(std::string_view s) {
    std::string out(s);
    // tolower is undefined for negative values, which a plain char above 127 can be; hence the
    // cast.
    for (char& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return out;
}

/// Chinese needs the script or the region: Taiwan, Hong Kong and Macau write traditional.
Language ChineseFrom(std::string_view rest) {
    std::string r = Lower(rest);
    for (std::string_view mark : {"hant", "tw", "hk", "mo"}) {
        size_t at = 0;
        // A mark counts only as a whole word, with no letter on either side. For "zh_TW.UTF-8" the
        // rest is "tw.utf-8": "tw" starts the text and a dot follows, so it is traditional.
        while ((at = r.find(mark, at)) != std::string::npos) {
            bool startOk = at == 0 || !std::isalpha(static_cast<unsigned char>(r[at - 1]));
            size_t after = at + mark.size();
            bool endOk = after >= r.size() || !std::isalpha(static_cast<unsigned char>(r[after]));
            if (startOk && endOk) return Language::CHINESE_TRADITIONAL;
            // Moving past the rejected match is what lets the search end.
            at = after;
        }
    }
    return Language::CHINESE_SIMPLIFIED;
}

}  // namespace

std::string_view LanguageName(Language language) {
    for (const LanguageInfo& l : LANGUAGES)
        if (l.language == language) return l.name;
    return "Unknown";
}

std::string_view LanguageCode(Language language) {
    for (const LanguageInfo& l : LANGUAGES)
        if (l.language == language) return l.code;
    return "";
}

Language ParseLanguage(std::string_view locale) {
    // The language part ends at the region, the encoding or the modifier.
    size_t end = locale.find_first_of("_-.@");
    std::string lang = Lower(locale.substr(0, end));
    // The test for npos is needed: npos + 1 wraps to 0 and would make the whole locale the rest.
    // "pt-BR" splits into "pt" and "BR", plain "de" into "de" and nothing.
    std::string_view rest = end == std::string_view::npos ? std::string_view() : locale.substr(end + 1);
    // An empty text, or one that starts with a separator such as "_FR", names no language.
    if (lang.empty()) return Language::UNKNOWN;
    if (lang == "zh") return ChineseFrom(rest);
    for (const Alias& a : ALIASES)
        if (a.code == lang) return a.language;
    for (const LanguageInfo& l : LANGUAGES)
        if (l.code == lang) return l.language;
    return Language::UNKNOWN;
}

Language LanguageFromEnvironment(const EnvLookup& env) {
    // An empty variable is treated like an unset one.
    if (const char* list = env("LANGUAGE"); list && list[0]) {
        std::string_view all(list);
        size_t start = 0;
        // For "xx:fr" the first pass reads "xx", which is unknown, and moves start to 3; the
        // second finds no colon, takes "fr" up to the end and returns French. Empty entries parse
        // as UNKNOWN and are skipped.
        while (start <= all.size()) {
            size_t colon = all.find(':', start);
            if (colon == std::string_view::npos) colon = all.size();
            Language l = ParseLanguage(all.substr(start, colon - start));
            if (l != Language::UNKNOWN) return l;
            start = colon + 1;
        }
    }
    for (const char* name : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
        const char* value = env(name);
        // The first variable with a value decides, even when its language is not recognised:
        // LC_ALL=xx with LANG=fr gives UNKNOWN.
        if (value && value[0]) return ParseLanguage(value);
    }
    return Language::UNKNOWN;
}

Language SystemLanguage() {
    if (g_override != Language::UNKNOWN) return g_override;
    // Nothing is cached: without an override each call reads the environment again.
    return LanguageFromEnvironment([](const char* name) -> const char* { return std::getenv(name); });
}

void SetSystemLanguageOverride(Language language) { g_override = language; }

}  // namespace engine
