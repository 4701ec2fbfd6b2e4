#pragma once
// Picks the language at start, looks texts up in its table and announces language changes.
#include <span>
#include <string>

#include "Toolkit/Localization/LocaleDef.h"
#include "Toolkit/UniqueInstance.h"
#include "engine/core/EventList.h"

namespace ORV::UvelToolkit::Localization {

class LocalizationManager : public UniqueInstance<LocalizationManager> {
public:
    engine::Ref<LocalesList> localesList;
    bool autoSetLang = false;  // choose the device's language at creation
    bool showDebug = false;
    engine::EventList<> OnLangChanged;

    /// The active table; null until a language is set.
    const LocaleDef* CurrentLocale() const { return currentLocale.Get(); }

    /// The first table of `lang` (UNKNOWN: the device's language), else the first table. A
    /// table that lacks keys of the first one is named in one warning with the keys it lacks.
    void SetLanguage(engine::Language lang);
    std::string Localize(const std::string& key) const;
    /// Looks the key up and substitutes "{0}", "{1}"...; a text that does not fit the arguments
    /// is returned as it is, with a warning.
    std::string LocalizeFormat(const std::string& key, std::span<const std::string> args) const;
    /// Authoring aid: makes `locale` current without any check.
    void TestLocale(const LocaleDef* locale);
    /// One row per language for debug panels: the label and whether it is current, in list order.
    struct DebugEntry {
        std::string languageCode;
        engine::Language language;
        bool current;
    };
    std::vector<DebugEntry> DrawDebug() const;

    template <class V> void Visit(V& v) {
        v("localesList", localesList);
        v("autoSetLang", autoSetLang);
        v("showDebug", showDebug);
    }

protected:
    void AwakeInstance() override;

private:
    void WarnMissingKeys(const LocaleDef* fallback) const;

    engine::Ref<LocaleDef> currentLocale;
};

}  // namespace ORV::UvelToolkit::Localization
