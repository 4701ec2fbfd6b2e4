#pragma once
// Translation tables: one definition asset per language, gathered in a list whose first entry is
// the fallback language.
#include <string>
#include <vector>

#include "Toolkit/SerializableDictionary.h"
#include "engine/core/Asset.h"
#include "engine/core/Object.h"
#include "engine/platform/Language.h"

namespace ORV::UvelToolkit::Localization {

class LocaleDef : public engine::Asset {
public:
    class KeysDic : public SerializableDictionary<std::string, std::string> {};

    engine::Language language = engine::Language::ENGLISH;
    std::string languageCode;  // short label, e.g. "EN"
    KeysDic keys;

    /// Authoring aid: makes this table current in the scene's manager.
    void Test();

    template <class V> void Visit(V& v) {
        v("language", language);
        v("languageCode", languageCode);
        v("keys", keys);
    }
};

class LocalesList : public engine::Asset {
public:
    std::vector<engine::Ref<LocaleDef>> locales;  // the first one is the fallback
    template <class V> void Visit(V& v) { v("locales", locales); }
};

}  // namespace ORV::UvelToolkit::Localization
