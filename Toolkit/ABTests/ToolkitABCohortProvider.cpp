/*
 * Finds the player's cohort by going from the value in memory to the saved one and, if that is
 * empty, to a random draw. Setup has to come first, since reading and saving both go through the
 * functions it stores. A draw passes through the same setter as an outside change, so it is held
 * and saved together.
 */
#include "Toolkit/ABTests/ToolkitABCohortProvider.h"

#include <utility>

#include "engine/core/Log.h"

namespace ORV::UvelToolkit::ABTests {

void ToolkitABCohortProvider::Setup(GetSavedCohort getSaved, SaveCohort save) {
    getSavedCohortDelegate = std::move(getSaved);
    saveCohortDelegate = std::move(save);
    // The known cohort came through the old functions; the next question must read through the new
    // ones.
    currentCohort.reset();
}

std::string ToolkitABCohortProvider::GetPlayerCohort() {
    if (currentCohort) return *currentCohort;
    if (!getSavedCohortDelegate) {
        engine::Log::Error("Please call setup of ToolkitABCohortProvider with a valid getSavedCohortDelegate");
        return {};
    }
    currentCohort = getSavedCohortDelegate();
    engine::Log::Info("Saved cohort was : {}", *currentCohort);
    if (currentCohort->empty()) SetPlayerCohort(DrawRandomCohort(random, cohortsDef.Get()));
    // Without a save function the draw is not kept either; the empty text read stands.
    return *currentCohort;
}

void ToolkitABCohortProvider::SetPlayerCohort(const std::optional<std::string>& cohort) {
    if (!saveCohortDelegate) {
        engine::Log::Error("Please call setup of ToolkitABCohortProvider with a valid set saveCohortDelegate");
        return;
    }
    // Passing nothing empties the memory but still saves the empty text, so the next question
    // reads the store again and draws if that gives empty text.
    currentCohort = cohort;
    saveCohortDelegate(cohort.value_or(std::string()));
    engine::Log::Info("New cohort {} set", cohort.value_or(std::string()));
}

std::vector<std::string> ToolkitABCohortProvider::GetAvailableCohorts(const ABCohortsDef* def) {
    std::vector<std::string> cohorts{ControlCohortName};
    if (def) cohorts.insert(cohorts.end(), def->cohorts.begin(), def->cohorts.end());
    return cohorts;
}

std::string ToolkitABCohortProvider::CohortForDraw(double x, const ABCohortsDef* def) {
    if (!def) return {};
    const double chance = def->cohortPercentageChance;
    double sum = 0.0;
    for (const std::string& cohort : GetAvailableCohorts(def)) {
        // With a chance of 0.25 and cohorts Control and A the slices end at 0.25 and 0.5: x = 0.25
        // is still Control, 0.3 gives A and 0.7 gives none.
        sum += chance;
        if (x <= sum) return cohort;
    }
    return {};
}

std::string ToolkitABCohortProvider::DrawRandomCohort(RandomGenerator& rand, const ABCohortsDef* def) {
    if (!def) engine::Log::Error("No cohorts definition to draw a cohort from: the player gets none");
    std::string result = CohortForDraw(rand.NextUnit(), def);
    engine::Log::Info("Draw cohort result : {}", result);
    return result;
}

}  // namespace ORV::UvelToolkit::ABTests
