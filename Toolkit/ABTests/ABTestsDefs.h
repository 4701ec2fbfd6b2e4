#pragma once
// The designers' records of the A/B tests: which cohorts exist and how likely each is
// (ABCohortsDef), and which features each cohort switches (ABFeaturesDef).
//
// A feature names cohorts by their text. Nothing ties those names to the cohorts definition at
// load time (the two assets are separate files), so a misspelt name would silently never apply;
// FindUnknownCohorts lists such names so that the features controller and the validator can say
// so.
#include <string>
#include <vector>

#include "engine/core/Asset.h"

namespace ORV::UvelToolkit::ABTests {

class ABCohortsDef : public engine::Asset {
public:
    float cohortPercentageChance = 0.f;  // chance of each cohort, as a fraction of 1
    std::vector<std::string> cohorts;    // in draw order; the control cohort is not listed

    template <class V> void Visit(V& v) {
        v("cohortPercentageChance", cohortPercentageChance);
        v("cohorts", cohorts);
    }
};

/// One cohort's state of a feature.
struct ABCohortDef {
    std::string cohort;
    bool onModifier = true;

    template <class V> void Visit(V& v) {
        v("cohort", cohort);
        v("onModifier", onModifier);
    }
};

struct ABFeature {
    std::string id;
    bool defaultOn = false;
    std::vector<ABCohortDef> modifierCohort;  // walked in order: the last matching entry decides

    template <class V> void Visit(V& v) {
        v("id", id);
        v("defaultOn", defaultOn);
        v("modifierCohort", modifierCohort);
    }
};

class ABFeaturesDef : public engine::Asset {
public:
    std::vector<ABFeature> features;  // the first entry of an id is the one that counts

    template <class V> void Visit(V& v) { v("features", features); }
};

/// A modifier of a features definition that names a cohort outside the available ones.
struct UnknownCohort {
    std::string featureId;
    std::string cohort;
    std::string pointer;  // JSON pointer of the cohort's name in the features file
};

/// Every modifier of `def` whose cohort is not in `available`, in file order.
std::vector<UnknownCohort> FindUnknownCohorts(const ABFeaturesDef& def, const std::vector<std::string>& available);

}  // namespace ORV::UvelToolkit::ABTests
