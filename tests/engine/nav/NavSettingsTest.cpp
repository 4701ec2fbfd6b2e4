/*
 * Checks how navigation settings are read from JSON: the shipped file against the built-in
 * defaults, broken files against their error texts, and the swap of the project-wide settings.
 * Test files are written to gtest's temporary directory and loaded from there. A load must either
 * succeed as a whole or leave the target as it was, and the project settings are put back at the
 * end because the whole process shares them.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <string>

#include "engine/core/Json.h"
#include "engine/core/Log.h"
#include "engine/nav/NavBuildSettings.h"

using namespace engine;

namespace {

std::string WriteTemp(const std::string& name, const std::string& text) {
    std::string path = ::testing::TempDir() + name;
    // The unnamed stream is closed at the end of this statement, so the text is on disk before the
    // caller opens the path.
    std::ofstream(path) << text;
    return path;
}

}  // namespace

TEST(NavSettings, ShippedFileLoadsAndMatchesTheBuiltInDefaults) {
    // A game that never reads the file must build the same meshes as one that does; only the
    // agent's name is the pack's own.
    NavSettings loaded;
    std::string error;
    ASSERT_TRUE(NavSettings::TryLoad(std::string(TR_SOURCE_DIR) + "/assets/nav.json", loaded, error)) << error;
    ASSERT_EQ(loaded.agents.size(), 1u);
    NavBuildSettings defaults;
    EXPECT_EQ(defaults.agentTypeName, "Default");
    defaults.agentTypeName = loaded.agents[0].agentTypeName;
    // Comparing the written form covers whatever WriteFields puts out, without a list of fields
    // here.
    EXPECT_EQ(WriteFields(loaded.agents[0]), WriteFields(defaults));
}

TEST(NavSettings, BadFilesAreRefusedAndChangeNothing) {
    struct Case { const char* name; const char* text; const char* message; };
    // Each message is a part of the expected error. Paths count agents from 0, so /agents/1 is the
    // second one; the empty {} before it is valid and takes the defaults.
    const Case cases[] = {
        {"broken.json", "{ \"agents\": [", "not valid JSON"},
        {"no-list.json", "{ \"$type\": \"NavSettings\" }", "at least one agent"},
        {"empty-list.json", "{ \"agents\": [] }", "at least one agent"},
        {"wrong-type.json", "{ \"agents\": [ { \"cellSize\": \"fine\" } ] }", "/agents/0/cellSize"},
        {"out-of-range.json", "{ \"agents\": [ {}, { \"vertsPerPoly\": 9 } ] }", "/agents/1: vertsPerPoly"},
        {"bad-extent.json", "{ \"agents\": [ { \"queryExtent\": [1, 2] } ] }", "/agents/0/queryExtent"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        NavSettings settings;
        // Marks the old content. In out-of-range.json the first agent is good, yet it must not
        // replace this one.
        settings.agents[0].agentTypeName = "Kept";
        std::string error;
        std::string path = WriteTemp(c.name, c.text);
        EXPECT_FALSE(NavSettings::TryLoad(path, settings, error));
        EXPECT_NE(error.find(c.message), std::string::npos) << error;
        EXPECT_NE(error.find(c.name), std::string::npos) << error;
        ASSERT_EQ(settings.agents.size(), 1u);
        EXPECT_EQ(settings.agents[0].agentTypeName, "Kept");
        std::remove(path.c_str());
    }
    NavSettings settings;
    std::string error;
    EXPECT_FALSE(NavSettings::TryLoad(::testing::TempDir() + "missing-nav.json", settings, error));
    EXPECT_NE(error.find("cannot be opened"), std::string::npos);
}

TEST(NavSettings, ProjectSettingsAreReplacedOnlyByAGoodFile) {
    // Has to be a copy, not a reference, because LoadProject replaces the object that Project()
    // returns.
    const NavSettings before = NavSettings::Project();
    std::string good = WriteTemp("two-agents.json",
                                 R"({ "agents": [ { "agentTypeName": "Small", "agentRadius": 0.2 }, { "agentTypeName": "Big" } ] })");
    ASSERT_TRUE(NavSettings::LoadProject(good));
    ASSERT_EQ(NavSettings::Project().agents.size(), 2u);
    EXPECT_EQ(NavSettings::Project().Agent(1)->agentTypeName, "Big");
    EXPECT_FLOAT_EQ(NavSettings::Project().Agent(0)->agentRadius, 0.2f);
    EXPECT_EQ(NavSettings::Project().Agent(2), nullptr);
    EXPECT_EQ(NavSettings::Project().Agent(-1), nullptr);

    LogCapture log;
    // An empty array is valid JSON but not a settings object; the two agents loaded before must
    // survive it.
    EXPECT_FALSE(NavSettings::LoadProject(WriteTemp("bad.json", "[]")));
    EXPECT_TRUE(log.Contains(LogLevel::ERROR, "Navigation settings not loaded"));
    EXPECT_EQ(NavSettings::Project().agents.size(), 2u);

    NavSettings::SetProject(before);
    EXPECT_EQ(NavSettings::Project().agents.size(), before.agents.size());
    std::remove(good.c_str());
}
