// The saved file: its place, its exact text, lazy loading, the initial record, bad files kept
// aside, atomic and retried writes.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cerrno>
#include <filesystem>
#include <fstream>

#include "Toolkit/PersitantDataUtils.h"
#include "Toolkit/SerializableDictionary.h"
#include "engine/core/Log.h"
#include "engine/core/Scene.h"
#include "engine/platform/Storage.h"
#include "game/core/SavedData.h"

using namespace engine;
using ORV::UvelToolkit::PersitantDataUtils;
using ORV::UvelToolkit::SerializableDictionary;

namespace {

// Gives each test a data folder of its own, named after the process and the test so that parallel
// runs do not share files, and points Storage at it. The folder setting and the injected faults
// belong to Storage, not to the fixture, so they would carry over into the next test if TearDown
// did not reset them.
class DataFolder : public ::testing::Test {
protected:
    void SetUp() override {
        folder = std::filesystem::temp_directory_path() /
                 ("tr-persist-" + std::to_string(::getpid()) + "-" + ::testing::UnitTest::GetInstance()->current_test_info()->name());
        // Leftovers of an earlier run with the same process id would turn a first start into an
        // ordinary load.
        std::filesystem::remove_all(folder);
        Storage::SetDataFolder(folder.string());
    }
    void TearDown() override {
        // Faults go first, so a test that ends early on a failed ASSERT does not leave them active
        // for the next one.
        Storage::ClearFaults();
        Storage::SetDataFolder("");
        std::filesystem::remove_all(folder);
    }
    // Binary mode keeps the bytes as they are, since tests compare the exact text. A missing file
    // reads as an empty string.
    std::string Read(const std::string& name) const {
        std::ifstream in(folder / name, std::ios::binary);
        return {std::istreambuf_iterator<char>(in), {}};
    }
    void Write(const std::string& name, const std::string& text) const {
        // An ofstream does not create missing folders, and SetUp leaves the folder absent.
        std::filesystem::create_directories(folder);
        std::ofstream(folder / name, std::ios::binary) << text;
    }
    /// A saved-data controller on a live object, reading "save.json".
    SavedDataController& Controller() {
        // Each call adds another object to the same scene, so a test can start a second controller
        // that has nothing in memory and must load from the file.
        SceneObject* o = scene.CreateObject("SavedData");
        auto* c = o->AddComponent<SavedDataController>();
        // The path has to be set before the first SavedData() call, because that call loads the
        // record.
        c->SetDataPath("save.json");
        return *c;
    }
    std::filesystem::path folder;
    Scene scene;
};

// Compared byte for byte, so the order of the fields and the absence of spaces matter. The lists
// are empty because a new record holds no entries, not entries of 0.
constexpr const char* NEW_PLAYER = R"({"inventory":{"keys":[],"values":[]},"vibrationEnabled":true,"audioEnabled":false})";

}  // namespace

TEST_F(DataFolder, FirstStartWritesTheInitialRecordAfterOneLoadingLine) {
    LogCapture log;
    SavedDataController& c = Controller();
    SavedData& data = c.SavedData();
    // Asking for counts creates no entries, so these reads do not disturb the empty inventory.
    EXPECT_EQ(data.inventory.GetCount(SavedDataTUType::CURRENCY), 0);
    EXPECT_EQ(data.inventory.GetCount(SavedDataTUType::LEVEL_IDX), 0);
    EXPECT_TRUE(data.vibrationEnabled);
    EXPECT_FALSE(data.audioEnabled);
    EXPECT_EQ(Read("save.json"), NEW_PLAYER);
    EXPECT_EQ(log.Count(LogLevel::INFO, "Loading "), 1);
    // A missing file is the ordinary first start and must not be reported as an error.
    EXPECT_EQ(log.Count(LogLevel::ERROR), 0);
}

TEST_F(DataFolder, RecordIsLoadedOnceAndKeptInMemory) {
    // All three values differ from those of the initial record, so defaults cannot pass for loaded
    // data.
    Write("save.json", R"({"inventory":{"keys":[{"type":0,"id":""}],"values":[42]},"vibrationEnabled":false,"audioEnabled":true})");
    LogCapture log;
    SavedDataController& c = Controller();
    EXPECT_EQ(c.SavedData().inventory.GetCount(SavedDataTUType::CURRENCY), 42);
    EXPECT_FALSE(c.SavedData().vibrationEnabled);
    EXPECT_TRUE(c.SavedData().audioEnabled);
    std::filesystem::remove(folder / "save.json");
    EXPECT_EQ(c.SavedData().inventory.GetCount(SavedDataTUType::CURRENCY), 42);  // not read again
    EXPECT_EQ(log.Count(LogLevel::INFO, "Loading "), 1);
}

TEST_F(DataFolder, EntriesKeepTheirOrderAndRoundTrip) {
    SavedDataController& c = Controller();
    auto& inv = c.SavedData().inventory;
    // The entries go in with types 11, 10 and 0, which is not ascending order, so a container that
    // sorted its keys would change the text. The middle one holds 0 to show that a zero entry is
    // written too and not dropped.
    inv.AddReward(SavedDataTUType::LEVEL_IDX, 3);
    inv.SetCount(SavedDataTUType::BEST_SCORE_DEFAULT, 0);
    inv.AddReward(SavedDataTUType::CURRENCY, 250);
    c.SaveData();
    EXPECT_EQ(Read("save.json"),
              R"({"inventory":{"keys":[{"type":11,"id":""},{"type":10,"id":""},{"type":0,"id":""}],"values":[3,0,250]},)"
              R"("vibrationEnabled":true,"audioEnabled":false})");
    // Loading into a separate record proves that the order survives in the file and not just in
    // the controller's memory.
    SavedData back;
    ASSERT_TRUE(PersitantDataUtils::LoadData("save.json", back));
    std::vector<std::pair<SavedDataTUType, std::int64_t>> order(back.inventory.begin(), back.inventory.end());
    ASSERT_EQ(order.size(), 3u);
    EXPECT_EQ(order[0].first, SavedDataTUType::LEVEL_IDX);
    EXPECT_EQ(order[1].second, 0);
    EXPECT_EQ(order[2].second, 250);
}

TEST_F(DataFolder, SavingTwiceWithoutChangeWritesTheSameText) {
    SavedDataController& c = Controller();
    c.SavedData().inventory.AddReward(SavedDataTUType::CURRENCY, 7);
    c.SaveData();
    // The first text is kept because the second save goes to the same file name.
    std::string first = Read("save.json");
    c.SaveData();
    EXPECT_EQ(Read("save.json"), first);
}

TEST_F(DataFolder, AFailingSubscriberIsLoggedAndTheRecordIsStillWritten) {
    SavedDataController& c = Controller();
    c.SavedData().inventory.AddReward(SavedDataTUType::CURRENCY, 3);
    int heard = 0;
    c.onStoredPlayerDataUpdated.Subscribe([&] { ++heard; });
    // The counting subscriber is registered before the throwing one, so heard shows that it was
    // called exactly once. The exception must end up in the log and not leave SaveData, or the
    // caller would lose the save.
    c.onStoredPlayerDataUpdated.Subscribe([] { throw std::runtime_error("boom"); });
    LogCapture log;
    c.SaveData();
    EXPECT_EQ(heard, 1);
    EXPECT_TRUE(log.Contains(LogLevel::ERROR, "boom"));
    // Read back into a fresh record, so the count comes from the file and not from the controller.
    SavedData back;
    ASSERT_TRUE(PersitantDataUtils::LoadData("save.json", back));
    EXPECT_EQ(back.inventory.GetCount(SavedDataTUType::CURRENCY), 3);
}

// Bad files: logged with the reason, kept beside as .bad, replaced by the initial record.
struct BadFileCase {
    const char* name;
    const char* content;
    const char* message;
};

// DataFolder already derives from ::testing::Test, so the parameter comes through
// WithParamInterface; TestWithParam would bring in a second Test base.
class BadSavedFile : public DataFolder, public ::testing::WithParamInterface<BadFileCase> {};

TEST_P(BadSavedFile, IsKeptAsideAndReplacedByTheInitialRecord) {
    const BadFileCase& bad = GetParam();
    Write("save.json", bad.content);
    LogCapture log;
    SavedDataController& c = Controller();
    // This first access does all the work: it loads, fails, moves the file aside and writes the
    // initial record. The checks on the folder therefore have to come after it.
    EXPECT_EQ(c.SavedData().inventory.Count(), 0u);
    EXPECT_TRUE(log.Contains(LogLevel::ERROR, bad.message)) << bad.name;
    EXPECT_EQ(Read("save.json.bad"), bad.content);
    EXPECT_EQ(Read("save.json"), NEW_PLAYER);
}

// Each row needs a message part that names its own reason, so a file refused for another cause
// fails the test. 9223372036854775808 is 2^63, one past the largest 64-bit count. As a float it is
// exact, while the largest count itself rounds up to 2^63 as a double, so a "greater than" check
// alone would let it through. 4294967296 is 2^32, which cut to 32 bits would become 0, the
// currency category. -2147483649 is one below the 32-bit minimum.
INSTANTIATE_TEST_SUITE_P(
    Cases, BadSavedFile,
    ::testing::Values(
        BadFileCase{"BadJson", R"({"inventory":{"keys":[)", "not valid JSON"},
        BadFileCase{"MismatchedLists",
                    R"({"inventory":{"keys":[{"type":0,"id":""},{"type":10,"id":""},{"type":11,"id":""}],"values":[1,2]},"vibrationEnabled":true,"audioEnabled":false})",
                    "there are 3 keys and 2 values after deserialization. Make sure that both key and value types are serializable."},
        BadFileCase{"DuplicateKeys",
                    R"({"inventory":{"keys":[{"type":0,"id":""},{"type":0,"id":""}],"values":[1,2]},"vibrationEnabled":true,"audioEnabled":false})",
                    "same key"},
        BadFileCase{"WrongFieldType", R"({"inventory":{"keys":[],"values":[]},"vibrationEnabled":"yes","audioEnabled":false})",
                    "/vibrationEnabled"},
        // Numbers beyond what the record holds are no record: never wrapped, never truncated.
        BadFileCase{"CountPastThe64BitRange",
                    R"({"inventory":{"keys":[{"type":0,"id":""}],"values":[9223372036854775808]},"vibrationEnabled":true,"audioEnabled":false})",
                    "/inventory/values/0: integer out of range"},
        BadFileCase{"CountPastThe64BitRangeAsAFloat",
                    R"({"inventory":{"keys":[{"type":0,"id":""}],"values":[9.3e18]},"vibrationEnabled":true,"audioEnabled":false})",
                    "/inventory/values/0: integer out of range"},
        BadFileCase{"CountOfExactly2To63AsAFloat",
                    R"({"inventory":{"keys":[{"type":0,"id":""}],"values":[9223372036854775808.0]},"vibrationEnabled":true,"audioEnabled":false})",
                    "/inventory/values/0: integer out of range"},
        BadFileCase{"CountBelowThe64BitRange",
                    R"({"inventory":{"keys":[{"type":0,"id":""}],"values":[-9.3e18]},"vibrationEnabled":true,"audioEnabled":false})",
                    "/inventory/values/0: integer out of range"},
        BadFileCase{"CategoryPastThe32BitRange",
                    R"({"inventory":{"keys":[{"type":4294967296,"id":""}],"values":[1]},"vibrationEnabled":true,"audioEnabled":false})",
                    "/inventory/keys/0/type: integer out of range"},
        BadFileCase{"CategoryBelowThe32BitRange",
                    R"({"inventory":{"keys":[{"type":-2147483649,"id":""}],"values":[1]},"vibrationEnabled":true,"audioEnabled":false})",
                    "/inventory/keys/0/type: integer out of range"},
        BadFileCase{"KeyWithoutIdBesideTheSameKeyWithIt",
                    R"({"inventory":{"keys":[{"type":0},{"type":0,"id":""}],"values":[1,2]},"vibrationEnabled":true,"audioEnabled":false})",
                    "same key"}),
    [](const auto& p) { return std::string(p.param.name); });

// The stored identifier is a string: a key without one, or with null, is the "" of the game's
// own entries, reaches them, and is written back as "".
TEST_F(DataFolder, AKeyWithoutAnIdIsReadAndWrittenAsTheEmptyString) {
    const char* keys[] = {R"({"type":0})", R"({"type":0,"id":null})"};
    for (const char* key : keys) {
        // Each round overwrites the file the previous round saved, so the second key is tested on
        // its own text.
        Write("save.json", std::string(R"({"inventory":{"keys":[)") + key + R"(],"values":[5]},"vibrationEnabled":true,"audioEnabled":false})");
        SavedData d;
        ASSERT_TRUE(PersitantDataUtils::LoadData("save.json", d)) << key;
        EXPECT_EQ(d.inventory.GetCount(SavedDataTUType::CURRENCY), 5) << key;
        ASSERT_TRUE(PersitantDataUtils::SaveData("save.json", d));
        EXPECT_EQ(Read("save.json"), R"({"inventory":{"keys":[{"type":0,"id":""}],"values":[5]},"vibrationEnabled":true,"audioEnabled":false})")
            << key;
    }
    SavedData built;  // an entry made in code without an identifier is stored the same way
    built.inventory.AddReward(SavedDataTUType(SavedDataTUCategory::CURRENCY, std::nullopt), 1);
    EXPECT_EQ(WriteFields(built).dump(), R"({"inventory":{"keys":[{"type":0,"id":""}],"values":[1]},"vibrationEnabled":true,"audioEnabled":false})");
    // Writing leaves the record in memory as it was: the entry is still found under its null
    // identifier, which does not equal CURRENCY. Only after a save and a load does it become the
    // entry with the empty identifier.
    EXPECT_EQ(built.inventory.GetCount(SavedDataTUType(SavedDataTUCategory::CURRENCY, std::nullopt)), 1);
}

TEST_F(DataFolder, AnEarlierBadFileIsNotOverwrittenByALaterOne) {
    Write("save.json.bad", "first");
    Write("save.json", "second{");
    SavedData d;
    // LoadData moves the file aside itself, without a controller, and answers false. With ".bad"
    // taken, the next name tried is ".bad.1".
    EXPECT_FALSE(PersitantDataUtils::LoadData("save.json", d));
    EXPECT_EQ(Read("save.json.bad"), "first");
    EXPECT_EQ(Read("save.json.bad.1"), "second{");
}

TEST_F(DataFolder, AWriteFailingHalfWayKeepsThePreviousFileAndIsRetriedNextSave) {
    SavedDataController& c = Controller();
    c.SavedData().inventory.AddReward(SavedDataTUType::CURRENCY, 5);
    c.SaveData();
    // The text with a count of 5, which the failed save below must leave untouched.
    const std::string before = Read("save.json");

    c.SavedData().inventory.AddReward(SavedDataTUType::CURRENCY, 5);
    StorageFaults faults;
    // 20 bytes are less than the record's text, so writing straight into save.json would leave it
    // cut short. That it stays equal to the earlier text shows that it is replaced only by a
    // completely written file.
    faults.failWriteAfterBytes = 20;
    Storage::InjectFaults(faults);
    LogCapture log;
    c.SaveData();
    EXPECT_TRUE(log.Contains(LogLevel::ERROR, "Cannot write"));
    EXPECT_EQ(Read("save.json"), before);
    EXPECT_EQ(c.SavedData().inventory.GetCount(SavedDataTUType::CURRENCY), 10);  // still in memory

    Storage::ClearFaults();
    // Nothing changes between the failed save and this one. The whole record is written each time,
    // so both rewards arrive: 5 + 5 = 10.
    c.SaveData();
    SavedData back;
    ASSERT_TRUE(PersitantDataUtils::LoadData("save.json", back));
    EXPECT_EQ(back.inventory.GetCount(SavedDataTUType::CURRENCY), 10);
}

TEST_F(DataFolder, ResetDataWritesANewRecord) {
    SavedDataController& c = Controller();
    c.SavedData().inventory.AddReward(SavedDataTUType::CURRENCY, 5);
    c.SavedData().vibrationEnabled = false;
    // Saved first, so that the file differs from the initial text and the check below can only
    // pass if ResetData writes it.
    c.SaveData();
    // Replaces the record both in memory and on disk; no SaveData call follows.
    c.ResetData();
    EXPECT_EQ(c.SavedData().inventory.GetCount(SavedDataTUType::CURRENCY), 0);
    EXPECT_EQ(Read("save.json"), NEW_PLAYER);
}

TEST_F(DataFolder, RemoveDataOnAMissingFileDoesNothing) {
    LogCapture log;
    // Expects no message of any level, so a caller may remove a file without first asking whether
    // it exists.
    PersitantDataUtils::RemoveData("nothing.json");
    EXPECT_TRUE(log.Messages().empty());
    Write("x.json", "{}");
    PersitantDataUtils::RemoveData("x.json");
    EXPECT_FALSE(std::filesystem::exists(folder / "x.json"));
}

TEST(SerializableDictionary, WritesInInsertionOrderAndRejectsMismatchedLists) {
    SerializableDictionary<std::string, std::string> d;
    d.Add("c", "3");
    d.Add("a", "1");
    d.Add("b", "2");
    // Add refuses a key that is already there and keeps the first value, which is why "a" is still
    // "1" below.
    EXPECT_FALSE(d.Add("a", "again"));
    Json j = WriteFields(d);
    EXPECT_EQ(j.dump(), R"({"keys":["c","a","b"],"values":["3","1","2"]})");
    SerializableDictionary<std::string, std::string> back;
    std::vector<JsonError> errors;
    ASSERT_TRUE(ReadFields(j, back, "t.json", errors));
    EXPECT_EQ(*back.Find("a"), "1");
    EXPECT_EQ(back.Count(), 3u);
    // Leaves three keys against two values. The failed read also empties the dictionary, including
    // the three entries it held from the read before, so a caller cannot fall back on its old
    // content.
    j["values"].erase(0);
    EXPECT_FALSE(ReadFields(j, back, "t.json", errors));
    EXPECT_EQ(back.Count(), 0u);
}

// An unreadable file that cannot be moved aside is never written over: play goes on with the new
// record in memory, and each save tries to move the old file first.
TEST_F(DataFolder, AnUnreadableFileThatCannotBeKeptAsideIsNotWrittenOver) {
    // Valid JSON whose count is one past the 64-bit range, so it can be parsed but not held as a
    // record.
    const std::string bad = R"({"inventory":{"keys":[{"type":0,"id":""}],"values":[9223372036854775808]}})";
    Write("save.json", bad);
    StorageFaults readOnly;
    // Only changes are refused. The file can still be read, so loading gets as far as finding it
    // bad and then fails to move it.
    readOnly.refuseChanges = EROFS;
    Storage::InjectFaults(readOnly);
    LogCapture log;
    SavedDataController& c = Controller();
    // This one access produces both messages: the move fails, and then the write of the initial
    // record is held back.
    EXPECT_EQ(c.SavedData().inventory.Count(), 0u);
    EXPECT_TRUE(log.Contains(LogLevel::ERROR, "Cannot keep the unreadable file"));
    EXPECT_TRUE(log.Contains(LogLevel::ERROR, "Not writing"));
    EXPECT_EQ(Read("save.json"), bad);

    // From here to the last save this entry exists in memory alone, so finding it in the file at
    // the end shows that play during the refusal was not lost.
    c.SavedData().inventory.AddReward(SavedDataTUType::LEVEL_IDX, 1);
    c.SaveData();  // still refused: still not written over
    EXPECT_EQ(Read("save.json"), bad);

    Storage::ClearFaults();  // the folder is writable again: the old file goes aside, then the record is written
    c.SaveData();
    EXPECT_EQ(Read("save.json.bad"), bad);
    SavedData back;
    ASSERT_TRUE(PersitantDataUtils::LoadData("save.json", back));
    EXPECT_EQ(back.inventory.GetCount(SavedDataTUType::LEVEL_IDX), 1);
}

// Whatever holds the ".bad" names, the unreadable file is moved to a free one, and nothing kept
// there earlier is replaced.
TEST_F(DataFolder, TakenBadNamesAreSkipped) {
    // The three names are held by a folder, a file and a link whose target does not exist. An
    // existence check that follows links would call the third name free, so the link itself has to
    // count as taken, and the first free name is ".bad.3".
    std::filesystem::create_directories(folder / "save.json.bad");
    Write("save.json.bad.1", "kept earlier");
    std::filesystem::create_symlink("nowhere", folder / "save.json.bad.2");
    Write("save.json", "{broken");
    SavedDataController& c = Controller();
    EXPECT_EQ(c.SavedData().inventory.Count(), 0u);
    EXPECT_TRUE(std::filesystem::is_directory(folder / "save.json.bad"));
    EXPECT_EQ(Read("save.json.bad.1"), "kept earlier");
    EXPECT_EQ(Read("save.json.bad.3"), "{broken");
    EXPECT_EQ(Read("save.json"), NEW_PLAYER);
}

// Something that is not a regular file under the saved file's name never blocks the game: it is
// moved aside and replaced by the initial record.
TEST_F(DataFolder, ASpecialFileUnderTheSavedNameIsMovedAsideWithoutBlocking) {
    // mkfifo does not create parent folders.
    std::filesystem::create_directories(folder);
    // Opening a pipe for reading normally waits until someone opens it for writing, and nobody
    // does here. A loader that simply opened the file would hang the test instead of failing it.
    ASSERT_EQ(::mkfifo((folder / "save.json").c_str(), 0644), 0);
    LogCapture log;
    SavedDataController& c = Controller();
    EXPECT_EQ(c.SavedData().inventory.Count(), 0u);
    EXPECT_TRUE(log.Contains(LogLevel::ERROR, "not a regular file"));
    // The pipe itself has been renamed; copying its content would have meant reading from it.
    EXPECT_TRUE(std::filesystem::is_fifo(folder / "save.json.bad"));
    EXPECT_EQ(Read("save.json"), NEW_PLAYER);
}

// A full disk and a read-only folder: the write fails, play goes on, the next save writes it all.
TEST_F(DataFolder, AFullDiskOrAReadOnlyFolderLosesNothing) {
    struct Case {
        const char* name;
        StorageFaults faults;
    };
    StorageFaults full;
    // The limit of 0 makes the write fail before its first byte, unlike the test above that stops
    // part of the way, and writeError sets the error it fails with.
    full.failWriteAfterBytes = 0;
    full.writeError = ENOSPC;
    StorageFaults readOnly;
    readOnly.refuseChanges = EROFS;
    // Both rounds use one scene and one folder. Without emptying the folder, the second controller
    // would load the count of 2 left by the first round, and its numbers would no longer match.
    for (const Case& fault : {Case{"FullDisk", full}, Case{"ReadOnlyFolder", readOnly}}) {
        std::filesystem::remove_all(folder);
        SavedDataController& c = Controller();
        c.SavedData().inventory.AddReward(SavedDataTUType::LEVEL_IDX, 1);
        // Saved before the fault is injected, so there is a good record with a count of 1 on disk
        // to be preserved.
        c.SaveData();
        Storage::InjectFaults(fault.faults);
        LogCapture log;
        c.SavedData().inventory.AddReward(SavedDataTUType::LEVEL_IDX, 1);  // a win while the disk refuses
        c.SaveData();
        EXPECT_TRUE(log.Contains(LogLevel::ERROR, "Cannot write")) << fault.name;
        SavedData onDisk;
        // Runs with the fault still active, since neither fault stops reading.
        ASSERT_TRUE(PersitantDataUtils::LoadData("save.json", onDisk)) << fault.name;
        EXPECT_EQ(onDisk.inventory.GetCount(SavedDataTUType::LEVEL_IDX), 1) << fault.name;  // the previous record, whole
        EXPECT_EQ(c.SavedData().inventory.GetCount(SavedDataTUType::LEVEL_IDX), 2) << fault.name;
        Storage::ClearFaults();
        c.SaveData();
        // onDisk already holds 1 from the load above. The expected 2, not 3, also shows that
        // loading replaces a record's content instead of adding to it.
        ASSERT_TRUE(PersitantDataUtils::LoadData("save.json", onDisk)) << fault.name;
        EXPECT_EQ(onDisk.inventory.GetCount(SavedDataTUType::LEVEL_IDX), 2) << fault.name;
    }
}
