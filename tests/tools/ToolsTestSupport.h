#pragma once
// Shared by the tools' tests: every library's types registered once, and the real pack's folder.
#include <filesystem>

#include "engine/assets/AssetDatabase.h"

namespace toolstest {

/// Registers the types of every library the content uses (idempotent).
void RegisterAll();
/// The content pack (TR_ASSETS, else "assets" under the working directory).
inline std::filesystem::path AssetsRoot() { return engine::AssetDatabase::DefaultRoot(); }

}  // namespace toolstest
