// The saver of the crash-safety test (tests/game/core/SavedDataCrashTest.cpp).
//
//   tr_save_loop FOLDER REPORT_FD
//
// For each byte read on stdin it forks a saver and writes the saver's pid on stdout; the saver
// continues from the saved file in FOLDER, wins a level and saves, over and over, and writes each
// level index to REPORT_FD once SaveData has returned, until it is killed. When the saver has
// died, its wait status follows on stdout. Forking this small, already started program costs a
// fraction of a millisecond, where starting a program costs tens: a thousand kills stay quick.
// Ends at the end of stdin.
#include <sys/wait.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>

#include "engine/core/Log.h"
#include "engine/core/Scene.h"
#include "engine/platform/Storage.h"
#include "game/core/SavedData.h"

namespace {

[[noreturn]] void SaveForever(int reportFd) {
    engine::Scene scene;
    auto* controller = scene.CreateObject("SavedData")->AddComponent<SavedDataController>();
    controller->SetDataPath("save.json");
    for (;;) {
        controller->SavedData().inventory.AddReward(SavedDataTUType::LEVEL_IDX, 1);
        controller->SaveData();
        const std::int64_t saved = controller->SavedData().inventory.GetCount(SavedDataTUType::LEVEL_IDX);
        if (::write(reportFd, &saved, sizeof saved) != sizeof saved) ::_exit(3);
    }
}

bool WriteAll(const void* data, size_t size) { return ::write(STDOUT_FILENO, data, size) == static_cast<ssize_t>(size); }

}  // namespace

int main(int argc, char** argv) {
    if (argc != 3) return 2;
    engine::Log::SetLevel("off");
    engine::Storage::SetDataFolder(argv[1]);
    const int reportFd = std::atoi(argv[2]);
    char command = 0;
    while (::read(STDIN_FILENO, &command, 1) == 1) {
        const pid_t saver = ::fork();
        if (saver < 0) return 4;
        if (saver == 0) SaveForever(reportFd);
        int status = 0;
        if (!WriteAll(&saver, sizeof saver)) return 5;
        ::waitpid(saver, &status, 0);
        if (!WriteAll(&status, sizeof status)) return 5;
    }
    return 0;
}
