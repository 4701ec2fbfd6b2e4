/*
 * Chooses the current translation table from the list and serves text look-ups from it.
 * SetLanguage picks the table, reports the keys it lacks and then invokes OnLangChanged, so that
 * subscribers can refresh their texts. Until a table is chosen, look-ups pass a null table on and
 * get a fixed marker back.
 */
#include "Toolkit/Localization/LocalizationManager.h"

#include "Toolkit/Localization/LocalizationUtils.h"
#include "engine/core/Log.h"

namespace ORV::UvelToolkit::Localization {

void LocalizationManager::AwakeInstance() {
    if (autoSetLang) SetLanguage(engine::SystemLanguage());
}

void LocalizationManager::SetLanguage(engine::Language lang) {
    // Cleared first, so an unset or empty list leaves no table current; that path also returns
    // without invoking OnLangChanged.
    currentLocale = nullptr;
    const LocalesList* list = localesList.Get();
    if (!list || list->locales.empty()) {
        engine::Log::Error("No locale defined");
        return;
    }
    if (lang == engine::Language::UNKNOWN) lang = engine::SystemLanguage();
    for (const auto& locale : list->locales) {
        if (locale && locale->language == lang) {
            currentLocale = locale;
            break;
        }
    }
    if (!currentLocale) {
        // The first entry may itself be an empty reference. The current table then stays null,
        // which the log line below and WarnMissingKeys both allow for.
        currentLocale = list->locales.front();
        engine::Log::Info("No specific locale found for language{}. Using default : {}", engine::LanguageName(lang),
                          currentLocale ? engine::LanguageName(currentLocale->language) : "none");
    }
    WarnMissingKeys(list->locales.front().Get());
    // Invoked last, so handlers that look texts up already get them from the new table.
    OnLangChanged.Invoke();
}

void LocalizationManager::WarnMissingKeys(const LocaleDef* fallback) const {
    // A lookup of a missing key shows it framed by '#' and says nothing (it runs on every
    // refresh); the table that lacks it is named once, when it is chosen.
    const LocaleDef* current = currentLocale.Get();
    if (!current || !fallback || current == fallback) return;
    std::string missing;
    int count = 0;
    for (const auto& [key, text] : fallback->keys) {
        if (current->keys.ContainsKey(key)) continue;
        // The count is tested before it is raised, so the separator goes before each key but the
        // first: "a", then "a, b".
        if (count++ > 0) missing += ", ";
        missing += key;
    }
    if (count > 0)
        engine::Log::Warning("Locale {} lacks {} key{} of {}, shown as #key#: {}", current->languageCode, count, count == 1 ? "" : "s",
                             fallback->languageCode, missing);
}

std::string LocalizationManager::Localize(const std::string& key) const {
    return LocalizationUtils::Localize(CurrentLocale(), key);
}

std::string LocalizationManager::LocalizeFormat(const std::string& key, std::span<const std::string> args) const {
    std::string text = Localize(key);
    std::string out;
    // A text such as "{1}" with a single argument fails here, and the caller gets "{1}" itself
    // back.
    if (LocalizationUtils::TryFormat(text, args, out)) return out;
    engine::Log::Warning("Locale key {} does not match the required format", key);
    return text;
}

void LocalizationManager::TestLocale(const LocaleDef* locale) {
    currentLocale = locale;
    OnLangChanged.Invoke();
}

std::vector<LocalizationManager::DebugEntry> LocalizationManager::DrawDebug() const {
    std::vector<DebugEntry> rows;
    // Rows are marked by comparing the tables themselves, not their languages, so of two different
    // tables for one language at most one shows as current.
    if (const LocalesList* list = localesList.Get())
        for (const auto& l : list->locales)
            if (l) rows.push_back({l->languageCode, l->language, l.Get() == currentLocale.Get()});
    return rows;
}

}  // namespace ORV::UvelToolkit::Localization
