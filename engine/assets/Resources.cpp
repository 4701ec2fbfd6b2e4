/*
 * Builds asset paths by joining text, without checking the name.
 */
#include "engine/assets/Resources.h"

namespace engine {

std::string Resources::FilePath(std::string_view resourcePath) {
    return "resources/" + std::string(resourcePath) + ".json";
}

}  // namespace engine
