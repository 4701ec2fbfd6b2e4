#pragma once
// The validator's checks of numbers and links that load but make no sense (Validate.h lists
// them with their limits).
#include <vector>

#include "engine/assets/AssetDatabase.h"
#include "engine/assets/AssetProblem.h"

namespace tools {

using Problems = std::vector<engine::AssetProblem>;

/// Field ranges of every component and override block of a template or scene, and of every
/// definition asset; position generators whose source leads back to themselves or that hold
/// more positions than a spawner places; transitions that list a socket twice.
void CheckLimits(const engine::CheckedFile& file, Problems& out);

}  // namespace tools
