// Crash safety of the saved file: a saver process killed at random moments, a thousand times.
// After every kill the file must hold a whole record, the one being written or the one before,
// and a win the saver was told is saved must never be lost.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdint>
#include <cstring>
#include <filesystem>
#include <random>

#include "Toolkit/PersitantDataUtils.h"
#include "engine/core/Log.h"
#include "engine/platform/Storage.h"
#include "game/core/SavedData.h"

using namespace engine;
using ORV::UvelToolkit::PersitantDataUtils;

namespace {

/// Reads exactly `size` bytes from a non-blocking descriptor, waiting up to 10 s in all.
bool ReadExactly(int fd, void* data, size_t size) {
    size_t done = 0;
    while (done < size) {
        pollfd p{fd, POLLIN, 0};
        if (::poll(&p, 1, 10000) != 1) return false;
        ssize_t n = ::read(fd, static_cast<char*>(data) + done, size - done);
        if (n == 0) return false;
        if (n > 0) done += static_cast<size_t>(n);
    }
    return true;
}

/// The last whole report left in the (non-blocking) pipe, or `previous` when there is none.
std::int64_t LastReport(int fd, std::int64_t previous) {
    std::int64_t value = previous;
    std::int64_t buffer[512];
    size_t carry = 0;
    for (;;) {
        ssize_t n = ::read(fd, reinterpret_cast<char*>(buffer) + carry, sizeof buffer - carry);
        if (n <= 0) break;
        size_t total = carry + static_cast<size_t>(n);
        if (total >= sizeof(std::int64_t)) value = buffer[total / sizeof(std::int64_t) - 1];
        carry = total % sizeof(std::int64_t);
        if (carry) std::memmove(buffer, reinterpret_cast<char*>(buffer) + total - carry, carry);
    }
    return value;
}

}  // namespace

TEST(SavedDataCrash, AKilledSaverLeavesAWholeRecordAndNeverLosesASavedWin) {
    // A kill tests what the page cache holds after an interrupted write or rename, not the disk:
    // memory (/dev/shm) behaves the same for it and spares each save a real flush.
    const std::filesystem::path base = std::filesystem::is_directory("/dev/shm") ? "/dev/shm" : std::filesystem::temp_directory_path();
    const std::filesystem::path folder = base / ("tr-crash-" + std::to_string(::getpid()));
    std::filesystem::remove_all(folder);
    struct RemoveAtEnd {  // also when an assertion ends the test early
        std::filesystem::path path;
        ~RemoveAtEnd() {
            std::error_code ec;
            std::filesystem::remove_all(path, ec);
        }
    } removeAtEnd{folder};
    Storage::SetDataFolder(folder.string());
    Log::SetLevel("error");

    // The saver program (tests/support/SaveLoop.cpp) forks one saver per command byte.
    int commands[2], control[2], report[2];
    ASSERT_EQ(::pipe(commands), 0);
    ASSERT_EQ(::pipe(control), 0);
    ASSERT_EQ(::pipe(report), 0);
    ::fcntl(report[0], F_SETFL, O_NONBLOCK);
    ::fcntl(control[0], F_SETFL, O_NONBLOCK);
    std::string binary = TR_SAVE_LOOP_BINARY, folderArg = folder.string(), fdArg = std::to_string(report[1]);
    char* argv[] = {binary.data(), folderArg.data(), fdArg.data(), nullptr};
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, commands[0], STDIN_FILENO);
    posix_spawn_file_actions_adddup2(&actions, control[1], STDOUT_FILENO);
    for (int fd : {commands[0], commands[1], control[0], control[1], report[0]}) posix_spawn_file_actions_addclose(&actions, fd);
    pid_t program = 0;
    ASSERT_EQ(::posix_spawn(&program, binary.c_str(), &actions, nullptr, argv, environ), 0);
    posix_spawn_file_actions_destroy(&actions);
    for (int fd : {commands[0], control[1], report[1]}) ::close(fd);

    std::mt19937 random(20240611u);
    std::uniform_int_distribution<int> delayMicroseconds(0, 1500);
    constexpr int KILLS = 1000;
    std::int64_t saved = 0;  // the highest level index a saver was told is saved
    int advanced = 0;
    for (int kill = 0; kill < KILLS; ++kill) {
        ASSERT_EQ(::write(commands[1], "s", 1), 1);
        pid_t saver = 0;
        ASSERT_TRUE(ReadExactly(control[0], &saver, sizeof saver)) << "no saver at kill " << kill;
        // The kill falls at a random moment of the save loop: after the first report, somewhere
        // in the next saves.
        std::int64_t first = 0;
        ASSERT_TRUE(ReadExactly(report[0], &first, sizeof first)) << "the saver did not save at kill " << kill;
        ::usleep(static_cast<useconds_t>(delayMicroseconds(random)));
        ::kill(saver, SIGKILL);
        int status = 0;
        ASSERT_TRUE(ReadExactly(control[0], &status, sizeof status));
        ASSERT_TRUE(WIFSIGNALED(status)) << "the saver stopped by itself at kill " << kill << " (status " << status << ")";
        const std::int64_t before = saved;
        saved = LastReport(report[0], first);
        if (saved > before + 1) ++advanced;

        SavedData onDisk;
        ASSERT_TRUE(PersitantDataUtils::LoadData("save.json", onDisk)) << "kill " << kill;
        const std::int64_t level = onDisk.inventory.GetCount(SavedDataTUType::LEVEL_IDX);
        ASSERT_TRUE(level == saved || level == saved + 1) << "kill " << kill << ": file holds " << level << ", saver reported " << saved;
        saved = level;  // the next saver goes on from the file
    }
    ::close(commands[1]);
    int status = 0;
    ::waitpid(program, &status, 0);
    ::close(control[0]);
    ::close(report[0]);

    EXPECT_GT(advanced, KILLS / 2) << "the savers rarely saved twice before they were killed: the test proves little";
    // Temporary files of killed savers do not pile up: each write clears those of dead processes.
    int files = 0;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
        (void)entry;
        ++files;
    }
    EXPECT_LE(files, 2) << "save.json and at most the temporary file of the last killed saver";
    EXPECT_FALSE(std::filesystem::exists(folder / "save.json.bad"));
    Log::SetLevel("info");
    Storage::SetDataFolder("");
}
