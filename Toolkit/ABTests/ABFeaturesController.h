#pragma once
// Answers whether a feature is on for the player's cohort: a feature's defaultOn, changed by
// every modifier of its that names the player's cohort, in order (the last match decides). A
// feature id the definition does not carry is off.
//
// Answers asked with useCache are kept for the run and stay in force after a cohort change until
// ClearCache(); the cohort itself is asked for lazily, so the first cached question may be the
// one that draws it.
//
// At creation the definition's modifiers are checked against the provider's cohorts: one that
// names a cohort nobody can draw is logged as a warning (it still applies to a player whose
// stored cohort has that name).
#include <map>
#include <optional>
#include <string>

#include "Toolkit/ABTests/ABTestsDefs.h"
#include "Toolkit/ABTests/IABCohortProvider.h"
#include "Toolkit/UniqueInstance.h"
#include "engine/core/Object.h"

namespace ORV::UvelToolkit::ABTests {

class ABFeaturesController : public UniqueInstance<ABFeaturesController> {
public:
    engine::Ref<IABCohortProvider> cohortProvider;
    engine::Ref<ABFeaturesDef> def;

    ABFeaturesController() = default;
    /// A copy keeps the scene's settings; its cache starts empty.
    ABFeaturesController(const ABFeaturesController& other)
        : UniqueInstance(other), cohortProvider(other.cohortProvider), def(other.def) {}

    bool IsFeatureActive(const std::string& id, bool useCache = true);
    void ClearCache() { features.clear(); }

    template <class V> void Visit(V& v) {
        v("cohortProvider", cohortProvider);
        v("def", def);
    }

protected:
    void AwakeInstance() override;

    std::optional<bool> GetCachedValue(const std::string& id) const;
    void CacheValue(const std::string& id, bool value) { features[id] = value; }
    bool CheckFeatureActiveInternal(const std::string& id);
    /// The provider's cohort equals `value` (exact text; asking may draw the cohort).
    bool CohortIs(const std::string& value);

private:
    std::map<std::string, bool, std::less<>> features;  // the cache: feature id -> answer
};

}  // namespace ORV::UvelToolkit::ABTests
