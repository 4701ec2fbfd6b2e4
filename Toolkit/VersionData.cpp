/*
 * Formats the version record's fields as a sortable number or as text, and loads the record from
 * the resources. Nothing is stored here: each text is built afresh from the current fields.
 */
#include "Toolkit/VersionData.h"

#include <spdlog/fmt/fmt.h>

#include "engine/assets/Resources.h"
#include "engine/core/Arithmetic.h"
#include "engine/core/Log.h"

namespace ORV::UvelToolkit {

// 32-bit arithmetic: a major version above 2147 wraps around instead of overflowing.
int VersionData::GetVersionCode() const {
    // 1.2.3 gives 1,002,003. Codes keep the order of versions only while minor and build stay
    // between 0 and 999: 1.0.1000 and 1.1.0 both give 1,001,000.
    return engine::WrappingAdd(engine::WrappingAdd(engine::WrappingMul(VersionMajor, 1000000), engine::WrappingMul(VersionMinor, 1000)),
                               VersionBuild);
}
std::string VersionData::GetVersionLongName() const {
    return fmt::format("{}.{}.{}", VersionMajor, VersionMinor, VersionBuild);
}
std::string VersionData::GetVersionName() const { return fmt::format("{}.{}", VersionMajor, VersionMinor); }
std::string VersionData::GetSourceVersion() const { return fmt::format("{}-{}", Branch, CommitId); }
std::string VersionData::GetFullDebugVersion() const {
    return fmt::format("{}.{}.{}-{}-{}-{}", VersionMajor, VersionMinor, VersionBuild, CloudBuildNumber, Branch, CommitId);
}

const VersionData* VersionUtils::GetVersionData() { return engine::Resources::Load<VersionData>(VersionDataPath); }

void VersionUtils::SaveVersionData(const VersionData&) {
    engine::Log::Error("SaveVersionData should be called only in editor (nothing done outside editor)");
}

}  // namespace ORV::UvelToolkit
