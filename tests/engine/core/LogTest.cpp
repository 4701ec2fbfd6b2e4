// Log capture: messages counted by level and text fragment, nesting, and the level names.
#include <gtest/gtest.h>

#include "engine/core/Log.h"

using namespace engine;

namespace {

TEST(LogTest, CaptureCountsByLevelAndFragment) {
    LogCapture log;
    Log::Info("loaded {} sections", 3);
    Log::Warning("socket {} has no collider", "s1");
    Log::Error("cannot open {}", "save.json");
    Log::Error("cannot open {}", "cohort");

    struct Case {
        LogLevel level;
        const char* fragment;
        int count;
    };
    const Case cases[] = {
        {LogLevel::INFO, "", 1},
        {LogLevel::INFO, "loaded 3 sections", 1},
        {LogLevel::WARNING, "s1", 1},
        {LogLevel::WARNING, "cannot open", 0},  // the level must match too
        {LogLevel::ERROR, "cannot open", 2},
        {LogLevel::ERROR, "save.json", 1},
        {LogLevel::ERROR, "missing", 0},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.fragment);
        EXPECT_EQ(log.Count(k.level, k.fragment), k.count);
        EXPECT_EQ(log.Contains(k.level, k.fragment), k.count > 0);
    }
    ASSERT_EQ(log.Messages().size(), 4u);
    EXPECT_EQ(log.Messages()[1].text, "socket s1 has no collider");
    log.Clear();
    EXPECT_EQ(log.Count(LogLevel::ERROR), 0);
}

TEST(LogTest, NestedCapturesBothSeeMessagesWhateverTheLevelFilter) {
    LogCapture outer;
    Log::Info("before");
    {
        LogCapture inner;
        Log::Warning("during");
        EXPECT_EQ(inner.Messages().size(), 1u);
    }
    Log::Error("after");
    EXPECT_EQ(outer.Messages().size(), 3u);  // the test program turns output off; capture still sees all
}

TEST(LogTest, LevelNamesAreCheckedAndNothingIsCapturedWithoutACapture) {
    for (const char* good : {"info", "warning", "error", "off"}) EXPECT_TRUE(Log::SetLevel(good)) << good;
    for (const char* bad : {"", "verbose", "INFO"}) EXPECT_FALSE(Log::SetLevel(bad)) << bad;
    Log::SetLevel("off");
    Log::Error("nobody listens");  // must not crash
    LogCapture later;
    EXPECT_TRUE(later.Messages().empty());
}

}  // namespace
