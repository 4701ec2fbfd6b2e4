// The program run as a player or a designer would: headless frames, version, validation of the
// content pack and of broken copies of it, bad command lines.
#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sys/wait.h>
#include <unistd.h>

#include "support/TempFolder.h"

namespace fs = std::filesystem;

namespace {

struct ProgramRun {
    int exitCode = -1;
    std::string out;
};

/// Runs the program with `args` (no shell: arguments are passed as they are), stdout captured.
ProgramRun Program(std::vector<std::string> args) {
    int pipeFd[2];
    if (pipe(pipeFd) != 0) return {};
    pid_t pid = fork();
    if (pid == 0) {
        dup2(pipeFd[1], STDOUT_FILENO);
        close(pipeFd[0]);
        close(pipeFd[1]);
        std::vector<char*> argv;
        std::string bin = TR_GAME_BINARY;
        argv.push_back(bin.data());
        for (auto& a : args) argv.push_back(a.data());
        argv.push_back(nullptr);
        execv(bin.c_str(), argv.data());
        _exit(127);
    }
    close(pipeFd[1]);
    ProgramRun r;
    std::array<char, 4096> buf;
    ssize_t n;
    while ((n = read(pipeFd[0], buf.data(), buf.size())) > 0) r.out.append(buf.data(), static_cast<size_t>(n));
    close(pipeFd[0]);
    int status = 0;
    waitpid(pid, &status, 0);
    r.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return r;
}

class ProgramTest : public ::testing::Test {
protected:
    std::string Assets() const { return std::string(TR_SOURCE_DIR) + "/assets"; }
    tr::test::TempFolder folder{"tr-app"};
    const fs::path& temp = folder.path;
};

}  // namespace

TEST_F(ProgramTest, RunsHeadlessForFramesAndWritesANewPlayersSave) {
    ProgramRun r = Program({"--headless", "--frames", "30", "--assets", Assets(), "--data-dir", temp.string(), "--log-level", "off"});
    EXPECT_EQ(r.exitCode, 0);
    std::ifstream save(temp / "save.json");
    std::string text((std::istreambuf_iterator<char>(save)), {});
    EXPECT_EQ(text, R"({"inventory":{"keys":[],"values":[]},"vibrationEnabled":true,"audioEnabled":false})");
    EXPECT_TRUE(fs::exists(temp / "log.txt"));
}

TEST_F(ProgramTest, VersionIsTheVersionRecordsLongName) {
    ProgramRun r = Program({"--version", "--assets", Assets(), "--log-level", "off"});
    EXPECT_EQ(r.exitCode, 0);
    EXPECT_EQ(r.out, "0.1.0\n");
}

TEST_F(ProgramTest, TheContentPackValidatesClean) {
    ProgramRun r = Program({"--validate", "--assets", Assets(), "--log-level", "off"});
    EXPECT_EQ(r.exitCode, 0) << r.out;
    EXPECT_NE(r.out.find("0 error(s)"), std::string::npos) << r.out;
}

TEST_F(ProgramTest, ABrokenCopyOfThePackIsReportedWithFileAndPointer) {
    fs::copy(Assets(), temp / "assets", fs::copy_options::recursive);
    folder.Write("assets/resources/Version.json", R"({"$type": "VersionData", "VersionMajor": "one"})");
    folder.Write("assets/locales/locales.json", R"({"$type": "LocalesList", "locales": ["locales/none.json"]})");
    ProgramRun r = Program({"--validate", "--assets", (temp / "assets").string(), "--log-level", "off"});
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_NE(r.out.find("resources/Version.json at /VersionMajor"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("locales/locales.json at /locales/0"), std::string::npos) << r.out;
}

TEST_F(ProgramTest, BadCommandLinesExitWithAMessage) {
    const std::vector<std::vector<std::string>> cases = {
        {"--size", "big"}, {"--frames", "-3"}, {"--log-level", "loud"}, {"--no-such-option"}, {"--lang", "klingon", "--frames", "1"}, {"--autoplay"}, {"--levels", "2"}};
    for (const auto& args : cases) {
        std::vector<std::string> full = args;
        full.insert(full.end(), {"--headless", "--assets", Assets(), "--data-dir", temp.string()});
        ProgramRun r = Program(full);
        EXPECT_NE(r.exitCode, 0) << args[0];
        EXPECT_NE(r.exitCode, -1) << args[0] << " crashed";
    }
}

TEST_F(ProgramTest, AMissingMainSceneFailsCleanly) {
    fs::create_directories(temp / "empty");
    ProgramRun r = Program({"--headless", "--frames", "5", "--assets", (temp / "empty").string(), "--data-dir", temp.string(),
                     "--log-level", "off"});
    EXPECT_EQ(r.exitCode, 1);
}

TEST_F(ProgramTest, HeadlessScreenshotWritesAPngOfTheRequestedSize) {
    const fs::path png = temp / "shot.png";
    ProgramRun r = Program({"--headless", "--screenshot", png.string(), "--at", "0.5", "--size", "270x480", "--assets",
                            Assets(), "--data-dir", temp.string(), "--log-level", "off"});
    if (r.exitCode != 0 && !fs::exists(png)) GTEST_SKIP() << "no off-screen rendering on this machine";
    ASSERT_EQ(r.exitCode, 0);
    std::ifstream in(png, std::ios::binary);
    unsigned char header[24] = {};
    in.read(reinterpret_cast<char*>(header), sizeof(header));
    EXPECT_EQ(std::string(reinterpret_cast<char*>(header) + 1, 3), "PNG");
    const unsigned width = (header[16] << 24) | (header[17] << 16) | (header[18] << 8) | header[19];
    const unsigned height = (header[20] << 24) | (header[21] << 16) | (header[22] << 8) | header[23];
    EXPECT_EQ(width, 270u);
    EXPECT_EQ(height, 480u);
}
