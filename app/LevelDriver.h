#pragma once
// Plays the level loop in place of the screens, which the game does not have yet, through the
// application controller only: the main menu's start is the first tap in a window (or the
// autopilot's wish to play), a won level credits its coins as the victory screen's collect does,
// and a won or lost level goes back to the menu two seconds of real time later, which warms up
// the next level (or the same one after a loss).
//
// It also keeps the record of every level for --levels: one JSON line per ended level on the
// report stream (see LevelReport.h), a level that has not ended after TIMEOUT seconds of game
// time counted as "timeout" (the run goes on with a fresh warm-up), and a level that cannot be
// warmed up as "error", which ends the run with exit code 1.
//
// It is a component of its own object, made by the program after the main scene is loaded, so
// it runs after every component of the scene in each frame.
#include <cstdint>
#include <ostream>
#include <string>
#include <vector>

#include "app/LevelReport.h"
#include "app/ProgressWatch.h"
#include "engine/core/Component.h"
#include "engine/core/EventList.h"
#include "engine/core/Object.h"

class AppController;
class CoreController;
class Character;

namespace app {

class LevelDriver : public engine::Component {
public:
    static constexpr float END_PAUSE = 2.f;   // real seconds between a level's end and the menu
    static constexpr float TIMEOUT = 300.f;   // game seconds after which a level is given up

    struct Settings {
        bool startOnTap = true;    // wait for a tap before each level (a window without autoplay)
        int levels = -1;           // stop after this many ended levels; -1: never
        std::ostream* report = nullptr;  // one JSON line per ended level; null: none
    };

    LevelDriver() = default;
    LevelDriver(const LevelDriver&) = delete;
    ~LevelDriver() override;

    void Configure(const Settings& s) { settings = s; }
    /// Whether the run has played what it was asked to (--levels), and the exit code it ends with.
    bool Finished() const { return finished; }
    int ExitCode() const { return exitCode; }
    int EndedLevels() const { return ended; }

    /// Whether a level is being raced (between Go and its end).
    bool Racing() const { return phase == Phase::RACING; }
    /// The racers' progress in the level being raced (or the last one).
    const ProgressWatch& Progress() const { return progress; }

protected:
    void OnFirstFrame() override;
    void OnFrame() override;

private:
    enum class Phase { MENU, RACING, ENDED };

    bool Bind();
    void StartLevel();
    void NoteEliminations();
    void WatchProgress();
    void EndLevel(LevelResult result, const std::string& message = {});
    void CheckWarmup();
    void FindRacers();

    Settings settings;
    engine::Ref<AppController> app;
    engine::Ref<CoreController> core;
    engine::EventToken wonToken = 0, overToken = 0;
    Phase phase = Phase::MENU;
    LevelRecord record;
    double startedAt = 0.0;      // game time of Go
    double endedAt = 0.0;        // real time of the level's end
    bool endPending = false;     // the core controller announced an end during the frame
    LevelResult pendingResult = LevelResult::LOST;
    bool finished = false;
    int exitCode = 0;
    int ended = 0;
    std::vector<engine::Ref<Character>> racers;  // the level's, found when it starts
    std::vector<Character*> found;               // scratch of FindRacers()
    ProgressWatch progress;
};

}  // namespace app
