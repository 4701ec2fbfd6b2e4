#pragma once
// Definition assets by resource path: "Version" is the file assets/resources/Version.json,
// loaded through the program's asset database (AssetDatabase::Main()), so it is cached like any
// other asset and a missing or bad file is logged with its path and gives null.
#include <string>
#include <string_view>

#include "engine/assets/AssetDatabase.h"

namespace engine {

class Resources {
public:
    /// "Version" -> "resources/Version.json" (relative to the assets folder).
    static std::string FilePath(std::string_view resourcePath);

    template <class T = Asset>
    static T* Load(std::string_view resourcePath) {
        return AssetDatabase::Main().Load<T>(FilePath(resourcePath));
    }
    template <class T = Asset>
    static LoadResult<T> TryLoad(std::string_view resourcePath) {
        return AssetDatabase::Main().TryLoad<T>(FilePath(resourcePath));
    }
};

}  // namespace engine
