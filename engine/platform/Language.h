#pragma once
// The device's language: read from the locale environment on the desktop ($LANGUAGE, then
// $LC_ALL, $LC_MESSAGES, $LANG: "fr_FR.UTF-8" is French), or forced by the program's --lang.
//
// Language values are stored by number in locale tables, so the numbers never change: new
// languages go at the end. UNKNOWN keeps the number 42, which saved tables and callers use to
// ask for "whatever the device speaks".
#include <functional>
#include <string_view>

namespace engine {

enum class Language {
    AFRIKAANS = 0,
    ARABIC,
    BASQUE,
    BELARUSIAN,
    BULGARIAN,
    CATALAN,
    CHINESE_SIMPLIFIED,
    CHINESE_TRADITIONAL,
    CROATIAN,
    CZECH,
    DANISH,
    DUTCH,
    ENGLISH,
    ESTONIAN,
    FINNISH,
    FRENCH,
    GERMAN,
    GREEK,
    HEBREW,
    HINDI,
    HUNGARIAN,
    ICELANDIC,
    INDONESIAN,
    ITALIAN,
    JAPANESE,
    KOREAN,
    LATVIAN,
    LITHUANIAN,
    NORWEGIAN,
    POLISH,
    PORTUGUESE,
    ROMANIAN,
    RUSSIAN,
    SERBIAN,
    SLOVAK,
    SLOVENIAN,
    SPANISH,
    SWEDISH,
    THAI,
    TURKISH,
    UKRAINIAN,
    VIETNAMESE,
    UNKNOWN = 42,
};

/// "English", "ChineseSimplified", ... ("Unknown" for UNKNOWN and for values outside the list).
std::string_view LanguageName(Language language);
/// The ISO 639-1 code ("fr"); Chinese is "zh-Hans" / "zh-Hant"; "" for UNKNOWN.
std::string_view LanguageCode(Language language);

/// The language of a locale or language tag: "fr_FR.UTF-8", "pt-BR", "de", "zh_TW" (traditional),
/// "zh-Hans", "sr@latin", "nb". Case does not matter. "C" and "POSIX" are English (the messages
/// of the plain C locale); anything else not recognised is UNKNOWN.
Language ParseLanguage(std::string_view locale);

/// Reads an environment variable; null when unset.
using EnvLookup = std::function<const char*(const char*)>;
/// The language the environment asks for: the first recognised entry of the colon-separated
/// $LANGUAGE list, else the first of $LC_ALL, $LC_MESSAGES, $LANG that is set and not empty;
/// UNKNOWN when none gives a language.
Language LanguageFromEnvironment(const EnvLookup& env);

/// The device's language: the override when one is set, else the process environment.
Language SystemLanguage();
/// Forces SystemLanguage() (the --lang option). UNKNOWN removes the override.
void SetSystemLanguageOverride(Language language);

}  // namespace engine
