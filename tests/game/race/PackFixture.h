#pragma once
// Shared by the tests that read the real content pack: the pack's asset database, a scene to
// place copies in, and frames of 0.02 s (one physics step each). The test program registers
// every library's types before any test runs.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "engine/assets/AssetDatabase.h"
#include "engine/core/Instantiate.h"
#include "engine/core/Layers.h"
#include "engine/core/Scene.h"

namespace packtest {

class PackScene : public ::testing::Test {
protected:
    static constexpr float DT = 0.02f;

    void SetUp() override {
        db = std::make_unique<engine::AssetDatabase>(engine::AssetDatabase::DefaultRoot());
        level = scene.CreateObject("Level");
    }
    void TearDown() override { engine::Layers::ResetToDefaults(); }  // the pack's layers became the engine's table

    /// The pack's template at `path` (fails the test with the loader's problems when it does
    /// not load).
    const engine::SceneObject* Template(const std::string& path) {
        auto r = db->TryLoadTemplate(path);
        for (const auto& p : r.problems) ADD_FAILURE() << p.ToString();
        return r.value;
    }
    /// A copy of the pack's template under the level; null (and a failure) when it does not load.
    engine::SceneObject* Place(const std::string& path) {
        const engine::SceneObject* t = Template(path);
        return t ? engine::Instantiate(*t, &level->GetTransform()) : nullptr;
    }

    void Frames(int n) {
        for (int i = 0; i < n; ++i) scene.Frame(DT);
    }
    void Seconds(float s) { Frames(static_cast<int>(s / DT + 0.5f)); }

    std::unique_ptr<engine::AssetDatabase> db;  // before the scene: its assets outlive the copies
    engine::Scene scene;
    engine::SceneObject* level = nullptr;
};

}  // namespace packtest
