#pragma once
// A fresh, empty data folder for one test, removed afterwards with everything in it.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <set>
#include <string>

#include "engine/platform/Storage.h"

namespace tr::test {

class TempDataFolder : public ::testing::Test {
protected:
    void SetUp() override {
        std::string pattern = (std::filesystem::temp_directory_path() / "tr-platform-XXXXXX").string();
        ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
        folder = pattern;
        engine::Storage::SetDataFolder(folder.string());
    }
    void TearDown() override {
        engine::Storage::ClearFaults();
        engine::Storage::SetDataFolder("");
        std::error_code ec;
        std::filesystem::remove_all(folder, ec);
    }
    /// Names of everything directly in the data folder.
    std::set<std::string> Entries() const {
        std::set<std::string> names;
        for (const auto& e : std::filesystem::directory_iterator(folder)) names.insert(e.path().filename().string());
        return names;
    }

    std::filesystem::path folder;
};

}  // namespace tr::test
