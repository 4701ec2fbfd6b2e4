/*
 * Decides whether a feature is on from the definition and the player's cohort, and remembers
 * answers by feature id. A question tries the cache first, then the definition, where the provider
 * is asked once for each modifier of the feature. The check at creation only logs; later questions
 * cope with a missing definition or provider by themselves.
 */
#include "Toolkit/ABTests/ABFeaturesController.h"

#include "engine/core/Log.h"

namespace ORV::UvelToolkit::ABTests {

namespace {

std::string JoinNames(const std::vector<std::string>& names) {
    std::string text;
    for (const std::string& n : names) text += (text.empty() ? "" : ", ") + n;
    return text;
}

}  // namespace

void ABFeaturesController::AwakeInstance() {
    const ABFeaturesDef* features = def.Get();
    IABCohortProvider* provider = cohortProvider.Get();
    if (!features) engine::Log::Error("ABFeaturesController on {} has no features definition (def): every feature is off", Name());
    if (!provider) engine::Log::Error("ABFeaturesController on {} has no cohort provider: features keep their defaults", Name());
    if (!features || !provider) return;
    const std::vector<std::string> available = provider->GetAvailableCohorts();
    for (const UnknownCohort& u : FindUnknownCohorts(*features, available))
        engine::Log::Warning(
            "A/B feature \"{}\" in {} at {} names the cohort \"{}\", which is not one of the cohorts ({}): that modifier "
            "only applies to a player whose stored cohort has that name",
            u.featureId, features->AssetPath(), u.pointer, u.cohort, JoinNames(available));
}

bool ABFeaturesController::IsFeatureActive(const std::string& id, bool useCache) {
    if (!useCache) return CheckFeatureActiveInternal(id);
    if (std::optional<bool> cached = GetCachedValue(id)) return *cached;
    const bool active = CheckFeatureActiveInternal(id);
    // False for an unknown id or a missing definition is kept too, so setting def later shows in
    // cached answers only after ClearCache().
    CacheValue(id, active);
    return active;
}

std::optional<bool> ABFeaturesController::GetCachedValue(const std::string& id) const {
    auto it = features.find(id);
    // Nothing means never asked, which must stay distinct from a cached false.
    if (it == features.end()) return std::nullopt;
    return it->second;
}

bool ABFeaturesController::CheckFeatureActiveInternal(const std::string& id) {
    const ABFeaturesDef* d = def.Get();
    if (!d) return false;
    for (const ABFeature& feature : d->features) {
        if (feature.id != id) continue;
        bool state = feature.defaultOn;
        // The loop has no early exit: if two entries match, on and then off, the feature ends off.
        for (const ABCohortDef& entry : feature.modifierCohort)
            if (CohortIs(entry.cohort)) state = entry.onModifier;
        return state;
    }
    return false;
}

bool ABFeaturesController::CohortIs(const std::string& value) {
    IABCohortProvider* provider = cohortProvider.Get();
    // Without a provider no modifier matches, so defaultOn stands.
    return provider && provider->GetPlayerCohort() == value;
}

}  // namespace ORV::UvelToolkit::ABTests
