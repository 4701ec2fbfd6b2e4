#pragma once
// What the features controller asks of a cohort provider: the player's cohort, the cohorts that
// exist, and a way to change the player's.
#include <optional>
#include <string>
#include <vector>

#include "engine/core/Component.h"

namespace ORV::UvelToolkit::ABTests {

class IABCohortProvider : public engine::Component {
public:
    IABCohortProvider() = default;
    IABCohortProvider(const IABCohortProvider& other) : engine::Component(other) {}

    /// The player's cohort; empty text means none.
    virtual std::string GetPlayerCohort() = 0;
    virtual std::vector<std::string> GetAvailableCohorts() = 0;
    /// Nothing (std::nullopt) forgets the cohort: the next question reads the stored one again.
    virtual void SetPlayerCohort(const std::optional<std::string>& cohort) = 0;
};

}  // namespace ORV::UvelToolkit::ABTests
