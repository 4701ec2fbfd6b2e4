#pragma once
// The build's version record (resource "Version") and its text forms.
#include <string>

#include "engine/core/Asset.h"

namespace ORV::UvelToolkit {

class VersionData : public engine::Asset {
public:
    int VersionMajor = 0;
    int VersionMinor = 1;
    int VersionBuild = 1;
    int CloudBuildNumber = 0;
    std::string Branch = "local";
    std::string CommitId = "unknown";

    /// major * 1,000,000 + minor * 1,000 + build, in 32-bit arithmetic that wraps around.
    int GetVersionCode() const;
    std::string GetVersionLongName() const;   // "0.1.1"
    std::string GetVersionName() const;       // "0.1"
    std::string GetSourceVersion() const;     // "local-unknown"
    std::string GetFullDebugVersion() const;  // "0.1.1-0-local-unknown"

    template <class V> void Visit(V& v) {
        v("VersionMajor", VersionMajor);
        v("VersionMinor", VersionMinor);
        v("VersionBuild", VersionBuild);
        v("CloudBuildNumber", CloudBuildNumber);
        v("Branch", Branch);
        v("CommitId", CommitId);
    }
};

class VersionUtils {
public:
    static constexpr const char* VersionDataPath = "Version";
    /// Loads the version record from the resources on every call; null when it is missing.
    static const VersionData* GetVersionData();
    /// Only meaningful inside the authoring tools; logs an error and writes nothing here.
    static void SaveVersionData(const VersionData& data);
};

}  // namespace ORV::UvelToolkit
