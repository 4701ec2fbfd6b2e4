// Game definitions: the level look-up by index and the provider look-up of race components.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <unistd.h>

#include "engine/assets/AssetDatabase.h"
#include "engine/core/Errors.h"
#include "engine/core/Log.h"
#include "engine/core/Scene.h"
#include "game/Registration.h"
#include "game/core/CoreDef.h"

using namespace engine;

namespace {

/// A game definition loaded from JSON whose progression has levels with the given counts.
struct Defs {
    explicit Defs(const std::vector<int>& counts) : db(Folder()) {
        RegisterGameTypes();
        Json levels = Json::array();
        for (int c : counts) levels.push_back({{"levelCount", c}, {"sectionCount", 3}});
        Write("defs/progression.json", Json{{"$type", "ProgressionDef"}, {"levels", levels}}.dump());
        Write("defs/core.json", R"({"$type":"CoreDef","playerColor":"blue","progression":"defs/progression.json"})");
        core = db.Load<CoreDef>("defs/core.json");
    }
    ~Defs() { std::filesystem::remove_all(Folder()); }
    static std::filesystem::path Folder() {
        return std::filesystem::temp_directory_path() / ("tr-coredef-" + std::to_string(::getpid()));
    }
    void Write(const std::string& rel, const std::string& text) {
        std::filesystem::create_directories((Folder() / rel).parent_path());
        std::ofstream(Folder() / rel) << text;
    }
    AssetDatabase db;
    CoreDef* core = nullptr;
};

class Probe : public CoreBehaviour {
public:
    CoreDef* Def() { return GetCoreDef(); }
};

}  // namespace

TEST(CoreDef, DefaultsOfANewRecord) {
    CoreDef def;
    EXPECT_FLOAT_EQ(def.pickupRespawnDelay, 1.2f);
    EXPECT_EQ(def.playerColor, "green");
    EXPECT_FLOAT_EQ(def.player.maxMoveSpeed, 7.f);
    EXPECT_FLOAT_EQ(def.player.maxMoveSpeedWithCable, 10.f);
    EXPECT_TRUE(def.player.loseCableOnRelease);
    EXPECT_FLOAT_EQ(def.maxReviveDuration, 5.f);
    ProgressionDef p;
    EXPECT_TRUE(p.replaySameLevelsAfterGameOver);
    ASSERT_EQ(p.sectionDirs.size(), 1u);
    EXPECT_EQ(p.sectionDirs[0], "Assets/Prefabs/Sections");
}

TEST(CoreDef, GetLevelWalksConsecutiveRanges) {
    struct Case {
        std::vector<int> counts;
        std::int64_t index;
        int expectedDefinition;
    };
    const Case cases[] = {
        {{5, 10, 1}, 0, 0},  {{5, 10, 1}, 4, 0},     {{5, 10, 1}, 5, 1}, {{5, 10, 1}, 14, 1},
        {{5, 10, 1}, 15, 2}, {{5, 10, 1}, 1000, 2},  {{5, 10, 1}, -1, 0}, {{0, 3}, 0, 1},
        {{2, 0, 4}, 2, 2},   {{2, 0}, 7, 1},
        // The running total is 32-bit and wraps past 2^31 - 1: every later definition then starts
        // below the index, so the last one governs it.
        {{2147483647, 1, 5}, 100, 0}, {{2147483647, 1, 5}, 2147483647, 2}, {{2147483647, 2147483647, 3}, 4294967294, 2},
    };
    for (const Case& c : cases) {
        Defs d(c.counts);
        ASSERT_NE(d.core, nullptr);
        EXPECT_EQ(d.core->playerColor, "blue");
        const LevelDef* level = d.core->GetLevel(c.index);
        ASSERT_NE(level, nullptr);
        EXPECT_EQ(level, &d.core->GetProgression()->levels[static_cast<size_t>(c.expectedDefinition)]) << "index " << c.index;
    }
}

TEST(CoreDef, GetLevelOfAnEmptyProgressionIsAnError) {
    Defs d({});
    ASSERT_NE(d.core, nullptr);
    LogCapture log;
    EXPECT_EQ(d.core->GetLevel(0), nullptr);
    EXPECT_EQ(log.Count(LogLevel::ERROR), 1);
}

TEST(CoreBehaviour, FindsTheNearestProviderAndCachesIt) {
    Scene scene;
    CoreDef outer, inner;
    SceneObject* root = scene.CreateObject("Root");
    root->AddComponent<CoreDefProvider>()->coreDef = &outer;
    SceneObject* mid = scene.CreateObject("Mid", &root->GetTransform());
    mid->AddComponent<CoreDefProvider>()->coreDef = &inner;
    SceneObject* leaf = scene.CreateObject("Leaf", &mid->GetTransform());
    auto* probe = leaf->AddComponent<Probe>();
    EXPECT_EQ(probe->Def(), &inner);
    mid->Find<CoreDefProvider>()->coreDef = &outer;
    EXPECT_EQ(probe->Def(), &inner);  // cached
}

TEST(CoreBehaviour, OutsideAnyProviderFailsNamingItsObject) {
    Scene scene;
    auto* probe = scene.CreateObject("Lonely")->AddComponent<Probe>();
    try {
        probe->Def();
        FAIL() << "expected a failure";
    } catch (const CallbackError& e) {
        EXPECT_STREQ(e.what(),
                     "Object Lonely is a CoreBehaviour but not a child of a CoreDefProvider and cannot get a CoreDef reference");
    }
}
