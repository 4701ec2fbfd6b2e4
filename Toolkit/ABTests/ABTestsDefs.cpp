/*
 * Compares the cohort names used by feature modifiers with the available ones and reports each
 * mismatch with its place in the file.
 */
#include "Toolkit/ABTests/ABTestsDefs.h"

#include <algorithm>

namespace ORV::UvelToolkit::ABTests {

std::vector<UnknownCohort> FindUnknownCohorts(const ABFeaturesDef& def, const std::vector<std::string>& available) {
    std::vector<UnknownCohort> unknown;
    for (size_t f = 0; f < def.features.size(); ++f) {
        const ABFeature& feature = def.features[f];
        for (size_t m = 0; m < feature.modifierCohort.size(); ++m) {
            const std::string& cohort = feature.modifierCohort[m].cohort;
            if (std::find(available.begin(), available.end(), cohort) != available.end()) continue;
            // Both indices count from zero: the second modifier of the first feature gives
            // /features/0/modifierCohort/1/cohort.
            unknown.push_back({feature.id, cohort,
                               "/features/" + std::to_string(f) + "/modifierCohort/" + std::to_string(m) + "/cohort"});
        }
    }
    return unknown;
}

}  // namespace ORV::UvelToolkit::ABTests
