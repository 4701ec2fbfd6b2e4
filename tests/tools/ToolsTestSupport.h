#pragma once
// Shared by the tools' tests: the real pack's folder.
#include <filesystem>

#include "engine/assets/AssetDatabase.h"

namespace toolstest {

/// The content pack (TR_ASSETS, else "assets" under the working directory).
inline std::filesystem::path AssetsRoot() { return engine::AssetDatabase::DefaultRoot(); }

}  // namespace toolstest
