#pragma once
// The A/B tests' part of the content validation. Cohorts are named by text in two separate
// files, so a typo loads fine and silently never applies; these checks catch it:
//   - a features definition used by a scene's ABFeaturesController names only cohorts of that
//     controller's provider (errors, at the cohort's pointer in the features file);
//   - a features definition lists only the feature ids the game checks, each once (warnings:
//     an unknown id is never asked for, a repeated one never counts);
//   - a cohorts definition names each cohort once, none empty and none "Control" (errors: such
//     a cohort can never be told apart).
#include "engine/assets/AssetDatabase.h"

namespace tools {

/// Registers the checks above on `db`.
void AddABTestChecks(engine::AssetDatabase& db);

}  // namespace tools
