// Log capture: messages counted by level and text fragment, nesting, and the level names.
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <string>

#include "engine/core/Log.h"
#include "support/AllocationCounter.h"

using namespace engine;

namespace {

// Lines logged mid-race (a pulse ignored, a sound dropped) are formatted without the heap, whether
// or not the level filter lets them through; only a line longer than the inline buffer allocates.
TEST(LogTest, FormattedLinesAllocateNothing) {
    Log::SetLevel(LogLevel::ERROR);
    const std::string longName(2000, 'x');
    Log::Info("warm {} {:.2f}", "up", 1.5f);
    tr::AllocationCounter count;
    Log::Info("Vibration ignored (lower or equal type {} / {} and delay not done {}) ", "SMALL", "MEDIUM", 0.0421f);
    Log::Warning("socket {} of section {} has no collider at ({}, {})", "door_socket_left", "Riverbank", 12.5f, -3.25f);
    EXPECT_EQ(count.Count(), 0);
    count.Reset();
    Log::Info("{}", longName);
    EXPECT_GT(count.Count(), 0) << "a line past the inline buffer goes to the heap";
    Log::SetLevel(LogLevel::INFO);
}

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

// The log file never grows past about a megabyte: it is renamed log.1.txt (the one before
// becomes log.2.txt, older ones go) and a new one is started.
TEST(LogFile, IsBoundedAndKeepsTwoOldFiles) {
    namespace fs = std::filesystem;
    const fs::path folder = fs::temp_directory_path() / ("tr-log-" + std::to_string(::getpid()));
    fs::remove_all(folder);
    fs::create_directories(folder);
    ASSERT_TRUE(Log::AddFile((folder / "log.txt").string()));
    Log::SetLevel("error");  // the tests run with logging off
    const std::string line(1000, 'x');
    for (int i = 0; i < 2500; ++i) Log::Error("{} {}", i, line);  // about 2.5 MB
    Log::CloseFiles();
    Log::SetLevel("off");
    std::set<std::string> names;
    for (const auto& e : fs::directory_iterator(folder)) {
        names.insert(e.path().filename().string());
        EXPECT_LE(fs::file_size(e.path()), Log::MAX_FILE_BYTES) << e.path();
    }
    EXPECT_EQ(names, (std::set<std::string>{"log.txt", "log.1.txt", "log.2.txt"}));
    std::ifstream newest(folder / "log.txt");
    std::string all((std::istreambuf_iterator<char>(newest)), {});
    EXPECT_NE(all.find("2499 x"), std::string::npos);  // the last line is in the current file
    fs::remove_all(folder);
}
