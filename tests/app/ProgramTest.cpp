// The program run as a player or a designer would: headless frames, version, validation of the
// content pack and of broken copies of it, bad command lines.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <thread>
#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <numeric>
#include <sstream>
#include <stb_image.h>

#include "engine/core/Json.h"
#include "support/TempFolder.h"

namespace fs = std::filesystem;

namespace {

struct ProgramRun {
    int exitCode = -1;
    std::string out;
    std::string err;
};

/// Starts the program with `args` (no shell: arguments are passed as they are); stdout goes to
/// `outFd`, stderr to the file `errFile`.
pid_t Start(std::vector<std::string> args, int outFd, const fs::path& errFile) {
    pid_t pid = fork();
    if (pid == 0) {
        dup2(outFd, STDOUT_FILENO);
        int err = ::open(errFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        dup2(err, STDERR_FILENO);
        std::vector<char*> argv;
        std::string bin = TR_GAME_BINARY;
        argv.push_back(bin.data());
        for (auto& a : args) argv.push_back(a.data());
        argv.push_back(nullptr);
        execv(bin.c_str(), argv.data());
        _exit(127);
    }
    return pid;
}

std::string ReadAll(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

/// Runs the program with `args` to its end, stdout and stderr captured.
ProgramRun Program(std::vector<std::string> args) {
    int pipeFd[2];
    if (pipe(pipeFd) != 0) return {};
    const fs::path errFile = fs::temp_directory_path() / ("tr-app-stderr-" + std::to_string(getpid()));
    pid_t pid = Start(std::move(args), pipeFd[1], errFile);
    close(pipeFd[1]);
    ProgramRun r;
    std::array<char, 4096> buf;
    ssize_t n;
    while ((n = read(pipeFd[0], buf.data(), buf.size())) > 0) r.out.append(buf.data(), static_cast<size_t>(n));
    close(pipeFd[0]);
    int status = 0;
    waitpid(pid, &status, 0);
    r.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    r.err = ReadAll(errFile);
    fs::remove(errFile);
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
        {"--size", "big"}, {"--frames", "-3"}, {"--log-level", "loud"}, {"--no-such-option"}, {"--lang", "klingon", "--frames", "1"}};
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

// Command lines that cannot do what they say are refused with a message and exit 1, never a
// silent success without the file asked for.
TEST_F(ProgramTest, CommandLinesThatCannotWorkAreRefusedWithAReadableMessage) {
    struct Case {
        std::vector<std::string> args;
        const char* message;
    };
    const std::string shot = (temp / "shot.png").string();
    const Case cases[] = {
        {{"--data-dir", ""}, "--data-dir: must not be empty"},  // would write to the real home folder
        {{"--gallery", ""}, "--gallery: must not be empty"},
        {{"--screenshot", ""}, "--screenshot: must not be empty"},
        {{"--assets", ""}, "--assets: must not be empty"},
        {{"--screenshot", (temp / "shot.jpg").string()}, "the name must end in .png"},
        {{"--screenshot", shot, "--at", "5", "--frames", "60"}, "--at 5 lies after the last frame: --frames 60 ends at 1 s of game time"},
        {{"--size", "99999x960"}, "each side must be 16 to 16384 pixels"},
        {{"--size", "0x0"}, "each side must be 16 to 16384 pixels"},
        {{"--size", "big"}, "expected WxH"},
        {{"--frames", "abc"}, "--frames: \"abc\" is not a whole number"},
        {{"--frames", "-3"}, "--frames: \"-3\" is out of range: expected 0 or more"},
        {{"--levels", "1e3"}, "--levels: \"1e3\" is not a whole number"},
        {{"--at", "-1"}, "--at: \"-1\" is out of range: expected 0 to 86400 seconds"},
        {{"--at", "soon"}, "--at: \"soon\" is not a number of seconds"},
        {{"--seed", "99999999999"}, "--seed: \"99999999999\" is out of range: expected -2147483648 to 2147483647"},
        {{"--level", "-1"}, "--level: \"-1\" is out of range: expected 0 or more"},
        {{"--section", "Nowhere"}, "--section Nowhere: no such section in the progression (sections: Meadow, "},
    };
    for (const Case& c : cases) {
        std::vector<std::string> args = c.args;
        args.insert(args.end(), {"--headless", "--assets", Assets(), "--log-level", "off"});
        if (std::find(c.args.begin(), c.args.end(), "--data-dir") == c.args.end()) args.insert(args.end(), {"--data-dir", temp.string()});
        ProgramRun r = Program(args);
        EXPECT_EQ(r.exitCode, 1) << c.args[0] << " " << r.err;
        EXPECT_NE(r.err.find(c.message), std::string::npos) << r.err;
        EXPECT_EQ(r.err.find("e+308"), std::string::npos) << r.err;  // ranges as a person writes them
        EXPECT_FALSE(fs::exists(temp / "shot.png"));
    }
}

TEST_F(ProgramTest, OptionsThatDoNothingInTheChosenModeAreNotedOnce) {
    ProgramRun r = Program({"--validate", "--size", "100x100", "--frames", "3", "--seed", "4", "--assets", Assets(), "--log-level", "off"});
    EXPECT_EQ(r.exitCode, 0) << r.err;
    for (const char* option : {"--size", "--frames", "--seed"}) {
        const std::string note = std::string(option) + " does nothing with --validate";
        const size_t first = r.err.find(note);
        EXPECT_NE(first, std::string::npos) << r.err;
        EXPECT_EQ(r.err.find(note, first + 1), std::string::npos) << r.err;
    }
    r = Program({"--headless", "--frames", "2", "--at", "1", "--assets", Assets(), "--data-dir", temp.string(), "--log-level", "off"});
    EXPECT_EQ(r.exitCode, 0);
    EXPECT_NE(r.err.find("--at does nothing without --screenshot"), std::string::npos) << r.err;
}

// SIGINT and SIGTERM end a run cleanly: exit 0, the log written out (it was empty after a
// SIGINT before), the save in place. A headless run without an end says so and how to stop it.
TEST_F(ProgramTest, SignalsEndAHeadlessRunCleanly) {
    for (int signal : {SIGINT, SIGTERM}) {
        SCOPED_TRACE(signal);
        fs::remove_all(temp);
        fs::create_directories(temp);
        int out[2];
        ASSERT_EQ(pipe(out), 0);
        const fs::path errFile = temp / "stderr.txt";
        pid_t pid = Start({"--headless", "--assets", Assets(), "--data-dir", (temp / "data").string()}, out[1], errFile);
        close(out[1]);
        // Wait until the run is under way (the main menu's level is warmed up, so the save exists).
        for (int i = 0; i < 600 && !fs::exists(temp / "data/save.json"); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(50));
        ASSERT_TRUE(fs::exists(temp / "data/save.json"));
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
        ASSERT_EQ(::kill(pid, signal), 0);
        int status = 0;
        for (int i = 0; i < 300 && waitpid(pid, &status, WNOHANG) == 0; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(50));
        close(out[0]);
        ASSERT_TRUE(WIFEXITED(status)) << "still running or killed by the signal";
        EXPECT_EQ(WEXITSTATUS(status), 0);
        const std::string log = ReadAll(temp / "data/log.txt");
        EXPECT_NE(log.find("Loading "), std::string::npos) << log;
        EXPECT_NE(log.find("Stopped by signal " + std::to_string(signal)), std::string::npos) << log;
        const std::string err = ReadAll(errFile);
        EXPECT_NE(err.find("playing headless until stopped: Ctrl+C or SIGTERM ends it"), std::string::npos) << err;
    }
}

namespace {

std::vector<engine::Json> Lines(const std::string& out) {
    std::vector<engine::Json> lines;
    std::istringstream in(out);
    for (std::string line; std::getline(in, line);) lines.push_back(engine::Json::parse(line));
    return lines;
}

/// The counts of the saved inventory by unit type (0 coins, 10 best score, 11 level index).
std::map<int, std::int64_t> SavedCounts(const engine::Json& record) {
    std::map<int, std::int64_t> counts;
    const auto& keys = record["inventory"]["keys"];
    const auto& values = record["inventory"]["values"];
    for (size_t i = 0; i < keys.size() && i < values.size(); ++i) counts[keys[i]["type"].get<int>()] = values[i].get<std::int64_t>();
    return counts;
}

/// The names of the buttons the autopilot tapped, in order, from its information lines.
std::vector<std::string> Taps(const std::string& log) {
    std::vector<std::string> taps;
    const std::string mark = "Autoplay taps ";
    std::istringstream in(log);
    for (std::string line; std::getline(in, line);)
        if (const size_t at = line.find(mark); at != std::string::npos) taps.push_back(line.substr(at + mark.size()));
    return taps;
}

}  // namespace

TEST_F(ProgramTest, AutoplayedLevelsAreReportedAndRecordedTheSameWayEveryRun) {
    // Two runs of the same seed into two fresh data folders: the same lines, byte for byte, and
    // the same saved file; the saved progress adds up to what the lines say.
    std::string out[2], saved[2];
    for (int run = 0; run < 2; ++run) {
        const fs::path data = temp / ("run" + std::to_string(run));
        ProgramRun r = Program({"--headless", "--autoplay", "--levels", "2", "--seed", "11", "--assets", Assets(), "--data-dir",
                                data.string(), "--log-level", "off"});
        ASSERT_EQ(r.exitCode, 0) << r.out;
        out[run] = r.out;
        saved[run] = ReadAll(data / "save.json");
    }
    EXPECT_EQ(out[0], out[1]);
    EXPECT_EQ(saved[0], saved[1]);

    const std::vector<engine::Json> lines = Lines(out[0]);
    ASSERT_EQ(lines.size(), 2u);
    const std::vector<std::string> members = {"level",    "seed",     "result",     "winner", "seconds", "score",
                                              "coins",    "sections", "eliminated", "stall",  "stalled"};
    std::int64_t coins = 0, wins = 0;
    for (const engine::Json& line : lines) {
        std::vector<std::string> keys;
        for (auto it = line.begin(); it != line.end(); ++it) keys.push_back(it.key());
        EXPECT_EQ(keys, members) << line.dump();
        const std::string result = line["result"];
        EXPECT_TRUE(result == "won" || result == "lost" || result == "timeout") << line.dump();
        // The player's win, an opponent's win or nobody's (eliminated, or out of time).
        if (result == "won") {
            EXPECT_EQ(line["winner"], "green");
        } else if (result == "timeout") {
            EXPECT_TRUE(line["winner"].is_null());
        } else {
            EXPECT_NE(line["winner"], "green");
        }
        EXPECT_GT(line["seconds"].get<double>(), 0.0);
        EXPECT_LE(line["seconds"].get<double>(), 300.0);
        EXPECT_FALSE(line["sections"].empty());
        coins += line["coins"].get<std::int64_t>();
        wins += result == "won";
    }
    // A won level moves the level index on; a lost one plays the same index again.
    EXPECT_EQ(lines[1]["level"].get<std::int64_t>(), lines[0]["level"].get<std::int64_t>() + (lines[0]["result"] == "won"));
    // The saved inventory: level index, best score and coins, as the lines add up: the victory
    // screen credited each won level's coins once, however often collect was tapped.
    std::map<int, std::int64_t> counts = SavedCounts(engine::Json::parse(saved[0]));
    std::int64_t best = 0;
    for (const engine::Json& line : lines)
        if (line["result"] != "timeout") best = std::max(best, line["score"].get<std::int64_t>());
    EXPECT_EQ(counts[11], wins);
    EXPECT_EQ(counts[0], coins);
    EXPECT_EQ(counts[10], best);
}

TEST_F(ProgramTest, AutoplayPressesTheScreensButtonsAsAPlayerWould) {
    // One level: the first visit to the menu opens the settings and switches the sound, the
    // first race asks to quit and stays; the level then ends and its screen leads back.
    const fs::path data = temp / "data";
    ProgramRun r = Program({"--headless", "--autoplay", "--levels", "1", "--seed", "3", "--assets", Assets(), "--data-dir",
                            data.string(), "--log-level", "info"});
    ASSERT_EQ(r.exitCode, 0) << r.out;
    const std::vector<engine::Json> lines = Lines(r.out);
    ASSERT_EQ(lines.size(), 1u) << r.out;
    const std::string result = lines[0]["result"];
    // A quit question left open would have frozen the race for good: it was answered.
    ASSERT_TRUE(result == "won" || result == "lost") << lines[0].dump();

    std::vector<std::string> expected = {"Gear", "SoundSwitch", "Close", "Play", "Quit", "No"};
    if (result == "won") expected.push_back(lines[0]["score"].get<std::int64_t>() > 0 ? "Collect" : "Continue");
    else expected.push_back("Retry");
    std::vector<std::string> taps = Taps(r.err);
    // A hasty second tap on collect is allowed; it must not credit twice (checked below).
    if (taps.size() == expected.size() + 1 && taps.back() == "Collect") taps.pop_back();
    EXPECT_EQ(taps, expected) << r.err;

    const engine::Json record = engine::Json::parse(ReadAll(data / "save.json"));
    EXPECT_EQ(record["audioEnabled"], true) << "a new player's sound is off; the settings switched it on";
    std::map<int, std::int64_t> counts = SavedCounts(record);
    EXPECT_EQ(counts[0], lines[0]["coins"].get<std::int64_t>());
    EXPECT_EQ(counts[0], result == "won" ? lines[0]["score"].get<std::int64_t>() : 0);
}

TEST_F(ProgramTest, InDevelopmentModeTheVictoryGaugeMultipliesTheCoinsAfterThePlaceholderVideo) {
    // With --dev the fake provider's placeholder is a rewarded video: the victory screen offers
    // the gauge and the autopilot stops it (always the first time) and finishes the video. Each won level
    // credits its score, or its score times the whole multiplier the gauge stopped on (2 to 5
    // on this pack's gauge), never both.
    const fs::path data = temp / "data";
    ProgramRun r = Program({"--headless", "--autoplay", "--dev", "--levels", "2", "--seed", "7", "--assets", Assets(),
                            "--data-dir", data.string(), "--log-level", "info"});
    ASSERT_EQ(r.exitCode, 0) << r.out;
    const std::vector<engine::Json> lines = Lines(r.out);
    ASSERT_EQ(lines.size(), 2u) << r.out;
    std::int64_t coins = 0;
    int multiplied = 0;
    for (const engine::Json& line : lines) {
        const std::int64_t score = line["score"], credited = line["coins"];
        coins += credited;
        if (line["result"] != "won") {
            EXPECT_EQ(credited, 0) << line.dump();
            continue;
        }
        if (credited == score) continue;
        ++multiplied;
        ASSERT_GT(score, 0) << line.dump();
        EXPECT_EQ(credited % score, 0) << line.dump();
        EXPECT_GE(credited / score, 2) << line.dump();
        EXPECT_LE(credited / score, 5) << line.dump();
    }
    const bool anyWin = std::any_of(lines.begin(), lines.end(), [](const engine::Json& l) { return l["result"] == "won"; });
    if (anyWin) {
        EXPECT_GE(multiplied, 1) << "the first gauge offered is always stopped";
    }
    const std::vector<std::string> taps = Taps(r.err);
    const auto claims = std::count(taps.begin(), taps.end(), "Claim");
    EXPECT_EQ(claims, multiplied) << r.err;
    EXPECT_EQ(std::count(taps.begin(), taps.end(), "Finish"), claims) << "each stopped gauge is followed by its video";
    EXPECT_EQ(SavedCounts(engine::Json::parse(ReadAll(data / "save.json")))[0], coins);
}

TEST_F(ProgramTest, SummitRacesThatOnceStoodForeverAtAShutGateEndInTime) {
    // Each of these once ran into the 300 s limit: a racer without a cable stood at the shut gate
    // while the only free sockets lay beyond it.
    struct Case {
        int level;
        int seed;
    };
    for (const Case& c : {Case{1, 100021}, Case{2, 200023}, Case{3, 300022}}) {
        SCOPED_TRACE("level " + std::to_string(c.level) + ", seed " + std::to_string(c.seed));
        const fs::path data = temp / ("summit" + std::to_string(c.seed));
        ProgramRun r = Program({"--headless", "--autoplay", "--levels", "1", "--level", std::to_string(c.level), "--section",
                                "Summit", "--seed", std::to_string(c.seed), "--assets", Assets(), "--data-dir", data.string(),
                                "--log-level", "off"});
        ASSERT_EQ(r.exitCode, 0) << r.err;
        const std::vector<engine::Json> lines = Lines(r.out);
        ASSERT_EQ(lines.size(), 1u) << r.out;
        const std::string result = lines[0]["result"];
        EXPECT_TRUE(result == "won" || result == "lost") << lines[0].dump();
        EXPECT_LT(lines[0]["seconds"].get<double>(), 180.0) << lines[0].dump();
    }
}

TEST_F(ProgramTest, AutoplayedRacesThatOnceHeldThePlayersRacerUpKeepGettingFurther) {
    // In each of these the player's racer once went about 20 s without getting further: its
    // cable, laid back and forth among the pickups, gave too little of its length, fell a few
    // metres short of the win socket, and the racer walked 30 m back for one more pickup.
    struct Case {
        const char* section;
        int level;
        int seed;
    };
    for (const Case& c : {Case{"Orchard", 1, 100007}, Case{"Orchard", 1, 100014}}) {
        SCOPED_TRACE(std::string(c.section) + " level " + std::to_string(c.level) + ", seed " + std::to_string(c.seed));
        const fs::path data = temp / (std::string(c.section) + std::to_string(c.seed));
        ProgramRun r = Program({"--headless", "--autoplay", "--levels", "1", "--level", std::to_string(c.level), "--section",
                                c.section, "--seed", std::to_string(c.seed), "--assets", Assets(), "--data-dir", data.string(),
                                "--log-level", "off"});
        ASSERT_EQ(r.exitCode, 0) << r.err;
        const std::vector<engine::Json> lines = Lines(r.out);
        ASSERT_EQ(lines.size(), 1u) << r.out;
        EXPECT_EQ(lines[0]["result"], "won") << lines[0].dump();
        // The stall reported is the longest of any racer's: only the player's racer is judged.
        if (lines[0]["stalled"] == "green") {
            EXPECT_LT(lines[0]["stall"].get<double>(), 15.0) << lines[0].dump();
        }
    }
}

TEST_F(ProgramTest, LevelAndSectionChooseWhatEveryLevelOfTheRunPlays) {
    ProgramRun r = Program({"--headless", "--autoplay", "--levels", "2", "--level", "3", "--section", "Quarry", "--seed", "5", "--assets",
                            Assets(), "--data-dir", temp.string(), "--log-level", "off"});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    const std::vector<engine::Json> lines = Lines(r.out);
    ASSERT_EQ(lines.size(), 2u) << r.out;
    EXPECT_EQ(lines[0]["level"], 3);
    // A won level still moves the index on from where --level put it.
    EXPECT_EQ(lines[1]["level"].get<std::int64_t>(), 3 + (lines[0]["result"] == "won"));
    for (const engine::Json& line : lines) EXPECT_EQ(line["sections"], engine::Json::array({"Quarry"})) << line.dump();
}

TEST_F(ProgramTest, AutoplayedLevelsReachTheSdksAsOneStartAndOneEndPerLevelInOrder) {
    const fs::path data = temp / "data";
    ProgramRun r = Program({"--headless", "--autoplay", "--levels", "2", "--seed", "3", "--assets", Assets(), "--data-dir",
                            data.string(), "--log-level", "off"});
    ASSERT_EQ(r.exitCode, 0) << r.out;
    const std::vector<engine::Json> levels = Lines(r.out);
    ASSERT_EQ(levels.size(), 2u);
    const std::vector<engine::Json> calls = Lines(ReadAll(data / "analytics.jsonl"));
    auto call = [](const char* sdk, const char* event, engine::Json fields) {
        return engine::Json{{"sdk", sdk}, {"event", event}, {"fields", std::move(fields)}};
    };
    // The bridge's creation, then each level: its start and its end (a level given up at the
    // timeout would have no end; this seed's levels both end).
    std::vector<engine::Json> expected = {call("social", "Initialize", engine::Json::object()),
                                          call("analytics", "ConfigureBuild", {{"platform", "all"}, {"build", "0.1"}})};
    for (const engine::Json& level : levels) {
        const std::string label = "level_" + std::to_string(level["level"].get<std::int64_t>() + 1);
        const std::string result = level["result"];
        expected.push_back(call("publisher", "GameStarted", {{"levelNumber", label}}));
        expected.push_back(call("analytics", "ProgressionEvent", {{"status", "Start"}, {"progression01", "game"}}));
        ASSERT_TRUE(result == "won" || result == "lost") << level.dump();
        const std::int64_t score = level["score"];
        expected.push_back(call("publisher", "GameFinished",
                                {{"levelComplete", result == "won"}, {"score", static_cast<double>(score)}, {"levelNumber", label}}));
        expected.push_back(call("analytics", "ProgressionEvent",
                                {{"status", result == "won" ? "Complete" : "Fail"}, {"progression01", "game"}, {"score", score}}));
    }
    ASSERT_EQ(calls.size(), expected.size()) << r.out << ReadAll(data / "analytics.jsonl");
    for (size_t i = 0; i < calls.size(); ++i) EXPECT_EQ(calls[i], expected[i]) << "line " << i;
}

TEST_F(ProgramTest, ALevelThatCannotBeWarmedUpIsReportedAsAnErrorAndEndsTheRun) {
    fs::copy(Assets(), temp / "assets", fs::copy_options::recursive);
    // The player's racer template is a rock: no Player, no Character.
    std::string core = ReadAll(temp / "assets/defs/core.json");
    const std::string from = "\"prefab\": \"props/racer_player.json\"";
    ASSERT_NE(core.find(from), std::string::npos);
    core.replace(core.find(from), from.size(), "\"prefab\": \"props/rock.json\"");
    folder.Write("assets/defs/core.json", core);
    ProgramRun r = Program({"--headless", "--autoplay", "--levels", "3", "--seed", "3", "--assets", (temp / "assets").string(),
                            "--data-dir", (temp / "data").string(), "--log-level", "off"});
    EXPECT_EQ(r.exitCode, 1);
    const std::vector<engine::Json> lines = Lines(r.out);
    ASSERT_EQ(lines.size(), 1u) << r.out;
    EXPECT_EQ(lines[0]["result"], "error");
    EXPECT_NE(lines[0]["message"].get<std::string>().find("Rock"), std::string::npos) << lines[0].dump();
}

TEST_F(ProgramTest, AScreenshotOfAnAutoplayedRaceShowsThePlayersGreenRacerAndCable) {
    const fs::path png = temp / "race.png";
    ProgramRun r = Program({"--headless", "--autoplay", "--seed", "5", "--screenshot", png.string(), "--at", "4", "--size",
                            "270x480", "--assets", Assets(), "--data-dir", temp.string(), "--log-level", "off"});
    if (r.exitCode != 0 && !fs::exists(png)) GTEST_SKIP() << "no off-screen rendering on this machine";
    ASSERT_EQ(r.exitCode, 0);
    int w = 0, h = 0, n = 0;
    unsigned char* px = stbi_load(png.string().c_str(), &w, &h, &n, 4);
    ASSERT_NE(px, nullptr);
    // The camera follows the player: its racer and its cable stand in the lower middle of the
    // picture, painted in the player's green (#39C86A, shaded).
    int green = 0;
    for (int y = h / 2; y < h; ++y)
        for (int x = w / 4; x < 3 * w / 4; ++x) {
            const unsigned char* p = px + (y * w + x) * 4;
            if (p[1] > 120 && p[1] > p[0] + 50 && p[1] > p[2] + 30) ++green;
        }
    stbi_image_free(px);
    EXPECT_GT(green, w * h / 200) << "too little of the player's green below the middle of the picture";
}

TEST_F(ProgramTest, TheDebugPanelsPasswordIsWrittenNeitherToTheLogNorToTheAnalytics) {
    // The pack's password, read from the main scene, so that the check follows it if it changes.
    const engine::Json scene = engine::Json::parse(ReadAll(Assets() + "/scenes/main.json"));
    const engine::Json panel = [&] {
        for (const engine::Json& o : scene["objects"])
            if (o.value("$template", "") == "ui/debug_panel.json") return o;
        return engine::Json();
    }();
    ASSERT_FALSE(panel.is_null()) << "the main scene has no debug panel";
    const std::string password = panel["overrides"]["components"]["UIDebugToggle"]["password"];
    ASSERT_FALSE(password.empty());
    for (const bool dev : {false, true}) {
        SCOPED_TRACE(dev ? "--dev" : "without --dev");
        const fs::path data = temp / (dev ? "dev" : "player");
        std::vector<std::string> args = {"--headless", "--autoplay", "--levels", "1", "--seed", "3", "--assets", Assets(),
                                         "--data-dir", data.string(), "--log-level", "info"};
        if (dev) args.push_back("--dev");
        ProgramRun r = Program(args);
        ASSERT_EQ(r.exitCode, 0) << r.err;
        const std::string log = ReadAll(data / "log.txt");
        const std::string analytics = ReadAll(data / "analytics.jsonl");
        ASSERT_NE(log.find("[info]"), std::string::npos) << "the run was logged";
        ASSERT_NE(analytics.find("GameStarted"), std::string::npos) << "and reported";
        EXPECT_EQ(log.find(password), std::string::npos);
        EXPECT_EQ(analytics.find(password), std::string::npos);
        EXPECT_EQ((r.out + r.err).find(password), std::string::npos);
    }
}
