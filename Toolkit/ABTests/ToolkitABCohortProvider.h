#pragma once
// The player's A/B cohort: drawn once, on the first question that needs it, and kept by the
// owner through the two functions it gives to Setup (the publisher bridge keeps it in the
// key-value store, so it outlives the run).
//
// The draw: one unit draw x; the available cohorts ("Control" first, then the definition's in
// order) each cover a slice of width cohortPercentageChance of [0, 1), and x falls in the first
// slice whose upper end it does not pass. Draws past the last slice give the empty text: no
// cohort. An empty draw is stored as it is, so the player stays without a cohort for the rest of
// the run and the next run draws again.
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "Toolkit/ABTests/ABTestsDefs.h"
#include "Toolkit/ABTests/IABCohortProvider.h"
#include "Toolkit/RandomGenerator.h"
#include "engine/core/Object.h"

namespace ORV::UvelToolkit::ABTests {

class ToolkitABCohortProvider : public IABCohortProvider {
public:
    static inline const std::string ControlCohortName = "Control";

    using GetSavedCohort = std::function<std::string()>;
    using SaveCohort = std::function<void(const std::string&)>;

    engine::Ref<ABCohortsDef> cohortsDef;

    ToolkitABCohortProvider() = default;
    /// A copy keeps the definition only: no functions, no cohort, a generator of its own.
    ToolkitABCohortProvider(const ToolkitABCohortProvider& other)
        : IABCohortProvider(other), cohortsDef(other.cohortsDef) {}

    /// Stores how to read and save the cohort, and forgets the cohort known so far.
    void Setup(GetSavedCohort getSavedCohortDelegate, SaveCohort saveCohortDelegate);

    /// The cohort known in this run, else the stored one, else a fresh draw (stored at once).
    /// Empty text, with an error, before Setup.
    std::string GetPlayerCohort() override;
    std::vector<std::string> GetAvailableCohorts() override { return GetAvailableCohorts(cohortsDef.Get()); }
    /// Keeps `cohort` for the run and stores it (nothing is stored as the empty text). Without a
    /// save function nothing changes and an error is logged.
    void SetPlayerCohort(const std::optional<std::string>& cohort) override;

    /// "Control" followed by the definition's cohorts (just "Control" without a definition).
    static std::vector<std::string> GetAvailableCohorts(const ABCohortsDef* def);
    /// One unit draw from `rand`, placed by CohortForDraw; the result is logged.
    static std::string DrawRandomCohort(RandomGenerator& rand, const ABCohortsDef* def);
    /// The cohort whose slice holds the unit draw `x` (see the banner); empty past the slices.
    static std::string CohortForDraw(double x, const ABCohortsDef* def);

    template <class V> void Visit(V& v) { v("cohortsDef", cohortsDef); }

private:
    GetSavedCohort getSavedCohortDelegate;
    SaveCohort saveCohortDelegate;
    std::optional<std::string> currentCohort;  // nothing: not read yet in this run
    RandomGenerator random = RandomGenerator::FromClock();
};

}  // namespace ORV::UvelToolkit::ABTests
