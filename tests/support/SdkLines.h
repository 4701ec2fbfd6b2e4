#pragma once
// The SDK calls the desktop stand-in has recorded in the data folder (engine/platform/Sdk.h):
// the lines of analytics.jsonl, in order, without their line breaks.
#include <sstream>
#include <string>
#include <vector>

#include "engine/platform/Sdk.h"
#include "engine/platform/Storage.h"

namespace tr::test {

inline std::vector<std::string> SdkLines() {
    std::vector<std::string> lines;
    std::istringstream in(engine::Storage::ReadAllText(engine::sdk::LOG_FILE).text);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

}  // namespace tr::test
