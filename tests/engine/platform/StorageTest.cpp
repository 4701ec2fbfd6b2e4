/*
 * Checks the file layer on a real folder: whole-file writes, appends, reads, moves, deletes and
 * the choice of the data folder itself. Results are often verified through std::filesystem or a
 * plain stream, so that a mistake in Storage cannot hide itself. Injected faults and the data
 * folder are shared static state, so tests clear faults before relying on later writes and set the
 * folder back when they finish.
 */
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>

#include "TempDataFolder.h"
#include "engine/platform/Storage.h"

using engine::ReadStatus;
using engine::Storage;
using engine::StorageFaults;

namespace {

class StorageTest : public tr::test::TempDataFolder {};

// Reads without going through Storage, so what was written is judged independently of ReadAllText.
std::string FileText(const std::filesystem::path& p) {
    std::ifstream in(p, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

/// Sets an environment variable for one scope and puts the previous value back.
class ScopedEnv {
public:
    // The name is kept as a pointer and must outlive this object, which string literals do. The
    // old value is copied, since setenv may invalidate what getenv returned. A null value unsets
    // the variable.
    ScopedEnv(const char* name_, const char* value) : name(name_) {
        if (const char* old = std::getenv(name)) previous = old;
        if (value) ::setenv(name, value, 1);
        else ::unsetenv(name);
    }
    ~ScopedEnv() {
        // An empty optional means the variable was not set before, which is restored by unsetting
        // it and not by setting it to "".
        if (previous) ::setenv(name, previous->c_str(), 1);
        else ::unsetenv(name);
    }

private:
    const char* name;
    std::optional<std::string> previous;
};

}  // namespace

TEST_F(StorageTest, WritesReplacesAndReadsWholeFiles) {
    ASSERT_TRUE(Storage::WriteAllText("save.json", "{\"a\":1}"));
    ASSERT_TRUE(Storage::WriteAllText("save.json", "second"));  // replaces, never appends
    EXPECT_EQ(Storage::ReadAllText("save.json").text, "second");

    // Nested names create their folders; any bytes survive the round trip.
    const std::string bytes("line1\nline2\0tail\xff", 17);
    // The explicit length of 17 keeps what follows the NUL at index 11. Without it the string
    // would end after "line2", and neither the NUL nor the 0xff byte would be tested.
    ASSERT_TRUE(Storage::WriteAllText("slots/deep/slot0.bin", bytes));
    engine::ReadResult r = Storage::ReadAllText("slots/deep/slot0.bin");
    ASSERT_TRUE(r.Ok()) << r.reason;
    EXPECT_EQ(r.text, bytes);

    ASSERT_TRUE(Storage::WriteAllText("empty.txt", ""));
    // An empty file is a successful read with empty text, not a missing file.
    EXPECT_TRUE(Storage::ReadAllText("empty.txt").Ok());
    EXPECT_TRUE(Storage::Exists("empty.txt"));
    EXPECT_EQ(Storage::FullPath("save.json"), folder.string() + "/save.json");
}

TEST_F(StorageTest, FirstWriteCreatesTheDataFolder) {
    Storage::SetDataFolder((folder / "not" / "yet").string());
    // Asking about a file works while its data folder does not exist yet. The write then has to
    // create both missing levels.
    EXPECT_FALSE(Storage::Exists("a.txt"));
    ASSERT_TRUE(Storage::WriteAllText("a.txt", "x"));
    EXPECT_EQ(FileText(folder / "not" / "yet" / "a.txt"), "x");
}

TEST_F(StorageTest, FailedWriteKeepsThePreviousFileAndLeavesNoTemporary) {
    struct Case {
        const char* name;
        StorageFaults faults;
    };
    const Case cases[] = {
        {"write fails half-way", {.failWriteAfterBytes = 70000}},  // inside the second chunk
        {"write fails at once", {.failWriteAfterBytes = 0}},
        {"flush fails", {.failSync = true}},
        {"rename fails", {.failRename = true}},
    };
    // The text must be longer than the 70000 bytes at which the first case fails, or that fault
    // would not be reached.
    const std::string big(150000, 'n');
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(Storage::WriteAllText("save.json", "previous"));
        // The fault comes after the previous file is in place, since it would make that write fail
        // too, and is cleared before the next setup step.
        Storage::InjectFaults(c.faults);
        std::string reason;
        EXPECT_FALSE(Storage::WriteAllText("save.json", big, &reason));
        Storage::ClearFaults();
        EXPECT_NE(reason.find("save.json"), std::string::npos) << reason;
        EXPECT_EQ(FileText(folder / "save.json"), "previous");
        // Comparing the whole set of names also catches a temporary file left behind, whatever it
        // is called.
        EXPECT_EQ(Entries(), std::set<std::string>{"save.json"});

        // With no previous file, a failed write leaves no file at all.
        ASSERT_TRUE(Storage::Delete("save.json"));
        Storage::InjectFaults(c.faults);
        EXPECT_FALSE(Storage::WriteAllText("save.json", big));
        Storage::ClearFaults();
        EXPECT_TRUE(Entries().empty());
    }
}

TEST_F(StorageTest, ReadTellsMissingFromUnreadable) {
    EXPECT_EQ(Storage::ReadAllText("nothing.json").status, ReadStatus::MISSING);

    ASSERT_TRUE(Storage::WriteAllText("plain.txt", "x"));
    // A path that goes through a regular file cannot lead to anything, so it counts as missing and
    // not as unreadable.
    EXPECT_EQ(Storage::ReadAllText("plain.txt/below").status, ReadStatus::MISSING);

    std::filesystem::create_directory(folder / "save.json");  // something there that is not a file
    engine::ReadResult r = Storage::ReadAllText("save.json");
    EXPECT_EQ(r.status, ReadStatus::UNREADABLE);
    EXPECT_FALSE(r.reason.empty());
    // Exists does not count a folder, while Taken reports that something holds the name. Code
    // looking for a free name needs the second answer, or it would run into the folder.
    EXPECT_FALSE(Storage::Exists("save.json"));
    EXPECT_TRUE(Storage::Taken("save.json"));

    // A FIFO is refused at once instead of waiting for a writer that never comes.
    ASSERT_EQ(::mkfifo((folder / "pipe.json").c_str(), 0644), 0);
    r = Storage::ReadAllText("pipe.json");
    EXPECT_EQ(r.status, ReadStatus::UNREADABLE);
    EXPECT_NE(r.reason.find("not a regular file"), std::string::npos) << r.reason;
    EXPECT_TRUE(Storage::Taken("pipe.json"));
    EXPECT_FALSE(Storage::Taken("nothing.json"));
}

TEST_F(StorageTest, KeepAsideTakesTheFirstFreeName) {
    ASSERT_TRUE(Storage::WriteAllText("a.json", "first"));
    EXPECT_EQ(Storage::KeepAside("a.json"), "a.json.bad");
    ASSERT_TRUE(Storage::WriteAllText("a.json", "second"));
    // A folder blocks a name just as a file does. With .bad and .bad.1 in use, the search ends at
    // .bad.2.
    std::filesystem::create_directory(folder / "a.json.bad.1");
    EXPECT_EQ(Storage::KeepAside("a.json"), "a.json.bad.2");
    EXPECT_EQ(Storage::ReadAllText("a.json.bad").text, "first");
    EXPECT_EQ(Storage::ReadAllText("a.json.bad.2").text, "second");
    std::string reason;
    EXPECT_EQ(Storage::KeepAside("a.json", &reason), "");  // nothing left to move
    EXPECT_FALSE(reason.empty());
}

TEST_F(StorageTest, NamesOutsideTheDataFolderAreRefused) {
    // These are absolute, climb out of the folder, or name no file. In "a/../../escape.txt" the
    // first ".." only undoes "a" and the second leaves the data folder.
    const char* refused[] = {"/etc/passwd", "../escape.txt", "a/../../escape.txt", "..", "", "a/", ".", "./."};
    for (const char* name : refused) {
        SCOPED_TRACE(name);
        std::string reason;
        EXPECT_FALSE(Storage::ValidatePath(name, &reason));
        EXPECT_NE(reason.find("refused"), std::string::npos) << reason;
        EXPECT_EQ(Storage::ReadAllText(name).status, ReadStatus::BAD_PATH);
        // ValidatePath has already filled the reason, so it is emptied to prove that WriteAllText
        // sets its own.
        reason.clear();
        EXPECT_FALSE(Storage::WriteAllText(name, "x", &reason));
        EXPECT_FALSE(reason.empty());
        EXPECT_FALSE(Storage::AppendText(name, "x"));
        EXPECT_FALSE(Storage::Exists(name));
        EXPECT_FALSE(Storage::Delete(name));
    }
    // The length of 3 puts the NUL inside the name. System calls stop at a NUL, so an accepted
    // name would create a file called "a".
    EXPECT_FALSE(Storage::WriteAllText(std::string_view("a\0b", 3), "x"));
    EXPECT_FALSE(std::filesystem::exists(folder.parent_path() / "escape.txt"));
    EXPECT_TRUE(Entries().empty());

    // Dots inside names are ordinary characters.
    for (const char* name : {"..hidden", "a..b/c.txt", "./c.txt"}) {
        SCOPED_TRACE(name);
        EXPECT_TRUE(Storage::WriteAllText(name, "ok"));
        EXPECT_EQ(Storage::ReadAllText(name).text, "ok");
    }
}

TEST_F(StorageTest, DeleteRemovesFilesAndToleratesMissingOnes) {
    ASSERT_TRUE(Storage::WriteAllText("a.txt", "x"));
    EXPECT_TRUE(Storage::Delete("a.txt"));
    EXPECT_FALSE(Storage::Exists("a.txt"));
    EXPECT_TRUE(Storage::Delete("a.txt"));  // already gone

    std::filesystem::create_directory(folder / "dir");
    std::string reason;
    // The folder is empty, so a plain remove would succeed. Delete must refuse it because it is
    // not a file.
    EXPECT_FALSE(Storage::Delete("dir", &reason));
    EXPECT_FALSE(reason.empty());
    EXPECT_TRUE(std::filesystem::is_directory(folder / "dir"));
}

TEST_F(StorageTest, AppendNeverDamagesEarlierLines) {
    ASSERT_TRUE(Storage::AppendText("log.jsonl", "one\n"));
    ASSERT_TRUE(Storage::AppendText("log.jsonl", "two\n"));
    EXPECT_EQ(FileText(folder / "log.jsonl"), "one\ntwo\n");

    // A line torn by a crash is closed before the next one starts.
    { std::ofstream(folder / "log.jsonl", std::ios::app) << "tor"; }
    ASSERT_TRUE(Storage::AppendText("log.jsonl", "three\n"));
    EXPECT_EQ(FileText(folder / "log.jsonl"), "one\ntwo\ntor\nthree\n");

    // A failed append is cut back: the file is exactly as before.
    Storage::InjectFaults({.failWriteAfterBytes = 4});
    std::string reason;
    // The text has 17 bytes and the fault strikes after 4, so "four" may already be in the file
    // when the append fails and has to be cut off again.
    EXPECT_FALSE(Storage::AppendText("log.jsonl", "four is too long\n", &reason));
    Storage::ClearFaults();
    EXPECT_FALSE(reason.empty());
    EXPECT_EQ(FileText(folder / "log.jsonl"), "one\ntwo\ntor\nthree\n");
}

TEST_F(StorageTest, MoveReplacesTheTarget) {
    ASSERT_TRUE(Storage::WriteAllText("a", "A"));
    ASSERT_TRUE(Storage::WriteAllText("b", "B"));
    ASSERT_TRUE(Storage::Move("a", "b"));
    EXPECT_EQ(Entries(), std::set<std::string>{"b"});
    EXPECT_EQ(Storage::ReadAllText("b").text, "A");
    EXPECT_FALSE(Storage::Move("missing", "c"));
    // The target name is checked as strictly as the names given to reads and writes.
    EXPECT_FALSE(Storage::Move("b", "../c"));
}

// XDG_DATA_HOME decides when it is an absolute path. Otherwise the folder is built from HOME plus
// .local/share.
TEST(StorageFolder, DefaultFolderFollowsTheEnvironment) {
    struct Case {
        const char* xdg;
        const char* home;
        const char* expected;
    };
    const Case cases[] = {
        {"/data/xdg", "/home/u", "/data/xdg/tether-race"},
        {"relative/xdg", "/home/u", "/home/u/.local/share/tether-race"},  // relative values do not count
        {"", "/home/u", "/home/u/.local/share/tether-race"},
        {nullptr, "/home/v", "/home/v/.local/share/tether-race"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.expected);
        ScopedEnv xdg("XDG_DATA_HOME", c.xdg);
        ScopedEnv home("HOME", c.home);
        EXPECT_EQ(Storage::DefaultDataFolder(), c.expected);
        // An empty name drops the explicit folder and returns to the default, here the one given
        // by the two variables just set.
        Storage::SetDataFolder("");
        EXPECT_EQ(Storage::DataFolder(), c.expected);
    }
    // Repeated after the loop, when both ScopedEnv objects have put the real variables back, so no
    // folder from the table stays in use.
    Storage::SetDataFolder("");
}

TEST(StorageFolder, ExplicitFolderIsMadeAbsolute) {
    Storage::SetDataFolder("some/dir/");
    // A relative folder is resolved against the current directory and loses its trailing slash, so
    // a later change of directory does not move the data.
    EXPECT_EQ(Storage::DataFolder(), (std::filesystem::current_path() / "some/dir").string());
    Storage::SetDataFolder("");
}
