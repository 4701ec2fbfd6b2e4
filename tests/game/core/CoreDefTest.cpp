// Game definitions: the level look-up by index, the default section folders and the provider
// look-up of race components.
#include <gtest/gtest.h>

#include <filesystem>

#include "engine/assets/AssetDatabase.h"
#include "engine/core/Errors.h"
#include "engine/core/Log.h"
#include "engine/core/Scene.h"
#include "game/core/CoreBehaviour.h"
#include "game/core/CoreDef.h"
#include "support/TempFolder.h"

using namespace engine;

namespace {

/// A game definition loaded from JSON whose progression has levels with the given counts.
struct Defs {
    // Each count becomes one level definition in the same order, so a position in counts is also a
    // position in the loaded levels. An empty list still writes a valid progression, with an empty
    // levels array.
    explicit Defs(const std::vector<int>& counts) : db(folder.path) {
        Json levels = Json::array();
        for (int c : counts) levels.push_back({{"levelCount", c}, {"sectionCount", 3}});
        folder.Write("defs/progression.json", Json{{"$type", "ProgressionDef"}, {"levels", levels}}.dump());
        // The progression is named by its path relative to the folder that is the database's root;
        // both files must be on disk before the load below.
        folder.Write("defs/core.json", R"({"$type":"CoreDef","playerColor":"blue","progression":"defs/progression.json"})");
        core = db.Load<CoreDef>("defs/core.json");
    }
    // Must stay declared before db: members are built in declaration order and db takes
    // folder.path. Destruction runs in reverse, so the folder outlives the database.
    tr::test::TempFolder folder{"tr-coredef"};
    AssetDatabase db;
    CoreDef* core = nullptr;
};

class Probe : public CoreBehaviour {
public:
    CoreDef* Def() { return GetCoreDef(); }
};

}  // namespace

// The authoring tools look for section templates where a new progression points them.
TEST(ProgressionDef, DefaultSectionFoldersAreThePacks) {
    const ProgressionDef p;
    // Without this an empty list would pass, as the loop below would check nothing.
    ASSERT_FALSE(p.sectionDirs.empty());
    for (const std::string& dir : p.sectionDirs)
        EXPECT_TRUE(std::filesystem::is_directory(AssetDatabase::DefaultRoot() / dir)) << dir;
}

TEST(CoreDef, GetLevelWalksConsecutiveRanges) {
    struct Case {
        std::vector<int> counts;
        std::int64_t index;
        int expectedDefinition;
    };
    // With counts 5, 10, 1 the ranges are 0-4, 5-14 and 15. A negative index gets the first
    // definition and one past the end the last, even if that one's count is 0. Elsewhere a count
    // of 0 covers no index, so {0, 3} at 0 gives definition 1.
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
        // Compares addresses, since definitions with equal counts have equal contents.
        EXPECT_EQ(level, &d.core->GetProgression()->levels[static_cast<size_t>(c.expectedDefinition)]) << "index " << c.index;
    }
}

TEST(CoreDef, GetLevelOfAnEmptyProgressionIsAnError) {
    Defs d({});
    ASSERT_NE(d.core, nullptr);
    // Starts after the load, so only errors logged by GetLevel are counted.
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
    // A fresh look-up would now give outer, so still getting inner proves the first result was
    // kept.
    mid->Find<CoreDefProvider>()->coreDef = &outer;
    EXPECT_EQ(probe->Def(), &inner);  // cached
}

TEST(CoreBehaviour, OutsideAnyProviderFailsNamingItsObject) {
    Scene scene;
    auto* probe = scene.CreateObject("Lonely")->AddComponent<Probe>();
    try {
        probe->Def();
        // Reached only if the look-up returns normally; an exception of another type also fails
        // the test.
        FAIL() << "expected a failure";
    } catch (const CallbackError& e) {
        EXPECT_STREQ(e.what(),
                     "Object Lonely is a CoreBehaviour but not a child of a CoreDefProvider and cannot get a CoreDef reference");
    }
}
