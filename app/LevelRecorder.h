#pragma once
// Keeps the record of every level for --levels while the screens play the loop: the main menu's
// play button starts a level, the victory screen credits its coins and the game-over screen
// revives or leaves. One JSON line per level goes to the report stream (see LevelReport.h) when
// the level is left for the menu, so the line carries the coins the victory screen credited and
// the end after a revive.
//
// A level that has not ended after TIMEOUT seconds of game time is counted as "timeout" and left
// as the in-game screen's quit leaves it (AppController::Quit); a level that cannot be warmed up
// is counted as "error", which ends the run with exit code 1. So is a level that the screens
// cannot move on (the screen pilot reports a button that never responds).
//
// With nobody at the screens (headless without the autopilot) the recorder stands in for the
// player's taps: it starts each level on the menu and leaves an ended one END_PAUSE seconds of
// real time later, as the old loop did.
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

class LevelRecorder : public engine::Component {
public:
    static constexpr float END_PAUSE = 2.f;   // real seconds between an unattended level's end and the menu
    static constexpr float TIMEOUT = 300.f;   // game seconds after which a level is given up

    struct Settings {
        bool unattended = false;   // nobody presses the screens' buttons: start and leave levels here
        int levels = -1;           // stop after this many ended levels; -1: never
        std::ostream* report = nullptr;  // one JSON line per ended level; null: none
    };

    LevelRecorder() = default;
    LevelRecorder(const LevelRecorder&) = delete;
    ~LevelRecorder() override;

    void Configure(const Settings& s) { settings = s; }
    /// Whether the run has played what it was asked to (--levels), and the exit code it ends with.
    bool Finished() const { return finished; }
    int ExitCode() const { return exitCode; }
    int EndedLevels() const { return ended; }

    /// Whether a level is being raced (between its start and its end; a revive races again).
    bool Racing() const { return phase == Phase::RACING; }
    /// The racers' progress in the level being raced (or the last one).
    const ProgressWatch& Progress() const { return progress; }

    /// The level in front of the player cannot go on (`message` says why): an "error" line for
    /// it, exit code 1, and with --levels the end of the run, as for a level that cannot be
    /// warmed up. The level is not recorded again when it is left later.
    void ReportError(const std::string& message);

protected:
    void OnFirstFrame() override;
    void OnFrame() override;

private:
    enum class Phase { MENU, RACING, ENDED };

    bool Bind();
    void Unsubscribe();
    void OnStarted();
    void OnExited();
    void NoteEliminations();
    void WatchProgress();
    /// A rival held back this level that has taken every socket it may: no longer racing.
    static bool Parked(const Character& c);
    void NoteProgress();
    void NoteEnd(LevelResult result);
    void Write();
    void WriteError(const std::string& message);
    void CheckWarmup();
    const std::vector<Character*>& Racers();

    Settings settings;
    engine::Ref<AppController> app;
    engine::Ref<CoreController> core;
    engine::EventToken startedToken = 0, reviveToken = 0, wonToken = 0, overToken = 0, exitedToken = 0;
    Phase phase = Phase::MENU;
    LevelRecord record;
    double startedAt = 0.0;      // game time of the start
    double endedAt = 0.0;        // real time of the level's end
    bool endPending = false;     // the core controller announced an end during the frame
    LevelResult pendingResult = LevelResult::LOST;
    bool warmupToCheck = false;  // a return to the menu warmed a level up: did it fail?
    bool finished = false;
    int exitCode = 0;
    int ended = 0;
    std::vector<engine::Ref<Character>> racerRefs;  // the level's, found once (see Racers())
    std::vector<Character*> racers;                 // what Racers() hands out, reused
    ProgressWatch progress;
};

}  // namespace app
