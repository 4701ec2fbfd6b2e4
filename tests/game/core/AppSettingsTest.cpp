// The settings singleton applies the saved settings at creation and writes every change.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <unistd.h>

#include "Toolkit/Vibration/VibrationManager.h"
#include "engine/core/Scene.h"
#include "engine/platform/Storage.h"
#include "game/core/AppSettings.h"

using namespace engine;
using ORV::UvelToolkit::Vibration::VibrationManager;

namespace {
// The vibration switch is static and outlives a test, so it is reset on both sides of each one.
class Settings : public ::testing::Test {
protected:
    void SetUp() override {
        // The process id keeps test processes running at the same time out of each other's folder.
        folder = std::filesystem::temp_directory_path() / ("tr-settings-" + std::to_string(::getpid()));
        std::filesystem::remove_all(folder);
        Storage::SetDataFolder(folder.string());
        VibrationManager::ResetState();
    }
    void TearDown() override {
        Storage::SetDataFolder("");
        std::filesystem::remove_all(folder);
        VibrationManager::ResetState();
    }
    // Called by the test and not by SetUp, so a test can put a save file in place before the
    // settings are created.
    AppSettings& Make() {
        SceneObject* root = scene.CreateObject("Services");
        // Children of an inactive root do not run their creation hooks yet, which leaves time to
        // set the data path and the link to the saved data.
        root->SetActive(false);
        auto* saved = scene.CreateObject("Saved", &root->GetTransform())->AddComponent<SavedDataController>();
        saved->SetDataPath("save.json");
        auto* settings = scene.CreateObject("Settings", &root->GetTransform())->AddComponent<AppSettings>();
        settings->savedDataController = saved;
        root->SetActive(true);  // creation hooks run with the fields wired
        return *settings;
    }
    // The whole file as text; a missing file gives an empty string.
    std::string File() const {
        std::ifstream in(folder / "save.json");
        return {std::istreambuf_iterator<char>(in), {}};
    }
    std::filesystem::path folder;
    Scene scene;
};
}  // namespace

TEST_F(Settings, StoredVibrationSettingIsAppliedAtCreation) {
    std::filesystem::create_directories(folder);
    // Both flags are the opposite of a new player's, so the checks can pass only if the file was
    // read.
    std::ofstream(folder / "save.json") << R"({"inventory":{"keys":[],"values":[]},"vibrationEnabled":false,"audioEnabled":true})";
    AppSettings& s = Make();
    EXPECT_FALSE(VibrationManager::Enabled);
    EXPECT_FALSE(s.VibrationsEnabled());
    EXPECT_TRUE(s.AudioEnabled());
}

TEST_F(Settings, ChangingASettingSwitchesItAndWritesTheFile) {
    AppSettings& s = Make();
    EXPECT_TRUE(VibrationManager::Enabled);  // a new player has vibrations on
    s.SetVibrationsEnabled(false);
    EXPECT_FALSE(VibrationManager::Enabled);
    // Compared right after the setter, with no frame or explicit save between. Audio still has its
    // default, off.
    EXPECT_EQ(File(), R"({"inventory":{"keys":[],"values":[]},"vibrationEnabled":false,"audioEnabled":false})");
    s.SetAudioEnabled(true);
    EXPECT_EQ(File(), R"({"inventory":{"keys":[],"values":[]},"vibrationEnabled":false,"audioEnabled":true})");
}
