/*
 * Runs the store against a real data folder and checks what reaches prefs.json, what becomes of a
 * file that cannot be used, and how values outlive a failed write. Values are mostly read back
 * through a second KeyValueStore on the same folder, so they must come from the file and not from
 * the first store's memory. Faults injected through Storage stay active until ClearFaults, so
 * successful retries come after that call.
 */
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cerrno>

#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>

#include "TempDataFolder.h"
#include "engine/core/Log.h"
#include "engine/platform/KeyValueStore.h"

using engine::KeyValueStore;
using engine::LogCapture;
using engine::LogLevel;
using engine::Storage;

namespace {

class KeyValueStoreTest : public tr::test::TempDataFolder {
protected:
    // The stream is a temporary, so the text is flushed and the file closed before the next
    // statement opens a store on it.
    void WritePrefs(const std::string& text) { std::ofstream(folder / "prefs.json", std::ios::binary) << text; }
    // A file that cannot be opened reads as an empty string, so tests that care about absence
    // check the path itself.
    std::string ReadFile(const char* name) {
        std::ifstream in(folder / name, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }
};

}  // namespace

TEST_F(KeyValueStoreTest, ValuesSurviveIntoANewInstance) {
    {
        KeyValueStore store;
        EXPECT_EQ(store.GetString("cohort", "none"), "none");
        store.SetString("Orv_PelkonAdapter_Current_Cohort", "B");
        store.SetString("name", "é \"quoted\"\n");
        store.SetString("gone", "x");
        store.DeleteKey("gone");
    }
    KeyValueStore again;
    EXPECT_EQ(again.GetString("Orv_PelkonAdapter_Current_Cohort"), "B");
    EXPECT_EQ(again.GetString("name"), "é \"quoted\"\n");
    EXPECT_FALSE(again.HasKey("gone"));
    // Three keys were set and one deleted, which leaves 2. Asking for "cohort" with a default must
    // not have added a key.
    EXPECT_EQ(again.Count(), 2u);
    // Written on change: nothing waits for Save().
    EXPECT_TRUE(again.Save());
}

TEST_F(KeyValueStoreTest, DeleteAllEmptiesTheFileToo) {
    KeyValueStore store;
    store.SetString("a", "1");
    store.SetString("b", "2");
    store.DeleteAll();
    EXPECT_EQ(store.Count(), 0u);
    KeyValueStore again;
    EXPECT_EQ(again.Count(), 0u);
    // Comparing parsed JSON ignores whitespace. An absent or empty file would fail to parse, so
    // the file must still hold an object.
    EXPECT_EQ(nlohmann::json::parse(ReadFile("prefs.json")), nlohmann::json::object());
}

TEST_F(KeyValueStoreTest, UnusableFileIsKeptAsideAndTheStoreStartsEmpty) {
    // In order: cut-off JSON, an empty file, a root that is not an object, and two objects whose
    // values are not strings. The last three parse or are well-formed only as JSON, which is not
    // enough for the store.
    const char* bad[] = {"{\"a\": \"1\",", "", "[\"a\"]", "{\"a\": 3}", "{\"a\": {\"b\": \"c\"}}"};
    for (const char* text : bad) {
        SCOPED_TRACE(text);
        WritePrefs(text);
        // The capture starts before the store is built, so the load error is seen whether the file
        // is read in the constructor or at the first access.
        LogCapture log;
        KeyValueStore store;
        EXPECT_EQ(store.Count(), 0u);
        EXPECT_EQ(log.Count(LogLevel::ERROR, "prefs.json"), 1);
        EXPECT_EQ(ReadFile("prefs.json.bad"), text);
        EXPECT_FALSE(std::filesystem::exists(folder / "prefs.json"));

        // The first write after a rejected file creates a new prefs.json and must leave the copy
        // kept aside untouched.
        store.SetString("fresh", "yes");
        EXPECT_EQ(nlohmann::json::parse(ReadFile("prefs.json")), nlohmann::json({{"fresh", "yes"}}));
        EXPECT_EQ(ReadFile("prefs.json.bad"), text);
        std::filesystem::remove(folder / "prefs.json");
        std::filesystem::remove(folder / "prefs.json.bad");  // or the next bad file goes to .bad.1
    }
}

TEST_F(KeyValueStoreTest, UnreadableFileIsKeptAsideToo) {
    // A folder named prefs.json exists but cannot be read as a file. Finding "inner" under the new
    // name later shows that the folder was moved whole.
    std::filesystem::create_directories(folder / "prefs.json" / "inner");
    LogCapture log;
    KeyValueStore store;
    EXPECT_EQ(store.Count(), 0u);
    EXPECT_EQ(log.Count(LogLevel::ERROR, "prefs.json"), 1);
    EXPECT_TRUE(std::filesystem::exists(folder / "prefs.json.bad" / "inner"));
    store.SetString("k", "v");
    EXPECT_EQ(KeyValueStore().GetString("k"), "v");
}

// Wherever the unusable file ends up, no earlier file is replaced and no bad file is written
// over before it has been moved: a FIFO never blocks, taken ".bad" names are skipped, and a
// folder that refuses the move keeps the file in place until a later write can move it.
TEST_F(KeyValueStoreTest, AnUnusableFileIsNeverLostWhereverItGoes) {
    struct Case {
        const char* name;
        void (*prepare)(const std::filesystem::path& folder);
        const char* keptAs;
    };
    const Case cases[] = {
        {"Fifo", [](const std::filesystem::path& f) { ASSERT_EQ(::mkfifo((f / "prefs.json").c_str(), 0644), 0); }, "prefs.json.bad"},
        {"BadNameIsAFolder",
         [](const std::filesystem::path& f) {
             std::filesystem::create_directories(f / "prefs.json.bad");
             std::ofstream(f / "prefs.json") << "{";
         },
         "prefs.json.bad.1"},
        {"BadNameHoldsAnEarlierFile",
         [](const std::filesystem::path& f) {
             std::ofstream(f / "prefs.json.bad") << "earlier";
             std::ofstream(f / "prefs.json") << "{";
         },
         "prefs.json.bad.1"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The cases share one fixture folder, so leftovers of the previous case would otherwise
        // change which ".bad" name is free.
        std::filesystem::remove_all(folder);
        std::filesystem::create_directories(folder);
        c.prepare(folder);
        KeyValueStore store;
        EXPECT_EQ(store.Count(), 0u);
        EXPECT_TRUE(std::filesystem::exists(std::filesystem::symlink_status(folder / c.keptAs)));
        // Of the three cases, the last has a regular file here. The check also keeps ReadFile from
        // opening the FIFO, which would block without a writer.
        if (std::filesystem::is_regular_file(folder / "prefs.json.bad")) {
            EXPECT_EQ(ReadFile("prefs.json.bad"), "earlier");
        }
        store.SetString("k", "v");
        EXPECT_EQ(KeyValueStore().GetString("k"), "v");
    }

    std::filesystem::remove_all(folder);
    std::filesystem::create_directories(folder);
    WritePrefs("{");
    // The fault is set before the store exists, so moving the bad file aside fails. The value then
    // lives in memory while the file stays as it was.
    Storage::InjectFaults({.refuseChanges = EROFS});
    KeyValueStore store;
    LogCapture log;
    store.SetString("k", "v");
    EXPECT_EQ(ReadFile("prefs.json"), "{");  // not written over
    EXPECT_EQ(store.GetString("k"), "v");
    EXPECT_TRUE(log.Contains(LogLevel::ERROR, "not writing"));
    Storage::ClearFaults();
    // With changes allowed again, one Save both moves the old file aside and writes the value held
    // in memory.
    EXPECT_TRUE(store.Save());
    EXPECT_EQ(ReadFile("prefs.json.bad"), "{");
    EXPECT_EQ(KeyValueStore().GetString("k"), "v");
}

TEST_F(KeyValueStoreTest, FailedWriteKeepsValuesAndSaveRetries) {
    KeyValueStore store;
    store.SetString("kept", "1");
    // Failing the rename stops the new content from taking the place of prefs.json, so fresh
    // stores below still see "kept" without "late".
    Storage::InjectFaults({.failRename = true});
    LogCapture log;
    store.SetString("late", "2");
    EXPECT_EQ(log.Count(LogLevel::ERROR), 1);
    EXPECT_EQ(store.GetString("late"), "2");
    EXPECT_FALSE(store.Save());
    EXPECT_FALSE(KeyValueStore().HasKey("late"));  // the file still holds the last good store
    EXPECT_TRUE(KeyValueStore().HasKey("kept"));

    Storage::ClearFaults();
    EXPECT_TRUE(store.Save());
    EXPECT_EQ(KeyValueStore().GetString("late"), "2");
}

TEST_F(KeyValueStoreTest, NumbersAreStoredAsText) {
    KeyValueStore store;
    // The value lies below the 32-bit minimum of -2147483648, so it proves that integers keep 64
    // bits.
    store.SetInt("coins", -9000000000);
    store.SetFloat("volume", 0.1f);
    store.SetString("word", "12abc");
    EXPECT_EQ(store.GetInt("coins"), -9000000000);
    EXPECT_FLOAT_EQ(store.GetFloat("volume"), 0.1f);
    // 0.1f widened to double is about 0.10000000149, so the text has to be the short form that
    // reads back as the same float.
    EXPECT_EQ(store.GetString("volume"), "0.1");
    EXPECT_EQ(store.GetInt("word", 7), 7);       // not wholly a number
    EXPECT_EQ(store.GetInt("missing", 3), 3);
    EXPECT_FLOAT_EQ(store.GetFloat("word", 2.5f), 2.5f);
    // "0.1" is not wholly an integer, so the default 4 comes back and not a truncated 0.
    EXPECT_EQ(store.GetInt("volume", 4), 4);
}

TEST_F(KeyValueStoreTest, AnotherDataFolderIsAnotherStore) {
    KeyValueStore& shared = KeyValueStore::Shared();
    shared.SetString("where", "first");
    const std::filesystem::path second = folder / "second";
    Storage::SetDataFolder(second.string());
    // The same object must notice that the data folder changed, and must neither show nor carry
    // over values of the previous folder.
    EXPECT_FALSE(shared.HasKey("where"));
    shared.SetString("where", "second");
    Storage::SetDataFolder(folder.string());
    EXPECT_EQ(shared.GetString("where"), "first");
    // The shared store is reached through a reference that does not belong to this test, so its
    // values are cleared before the folder goes away.
    shared.DeleteAll();
}
