#pragma once
// Runs one level at a time: the only place where a level is created, started, won, lost and
// revived. It owns the game-state machine (warm-up, started, won, game over), the seeded
// generator from which a level is built, the level's section list, its racers and the per-step
// counters of free sockets that drive elimination. The racers report to it when they are about
// to take a socket and when they reach the win; the screens and the application controller
// listen to its event lists.
//
// Seeds. CurrentLevelIdx starts at 0, so the first Warmup(0) counts as a replay and uses the
// seed drawn from the clock at creation. A new level index always draws its seed from the
// generator of the level just played (after all of that level's draws), so successive seeds
// form a chain that starts at the clock; the same index again keeps its seed when the
// progression replays levels, else draws a new one.
//
// The draws of one warm-up, in order: the level generator's, the section builder's, the
// section's scatter spawners' (scene order), the player's start marker (one integer draw when
// there are two or more markers). Nothing else draws from the level's generator.
//
// A warm-up that cannot place a playable level (no section, no start marker, a racer template
// missing what a racer needs, no colour for the opponents, a socket of an unknown elimination
// step) logs an error naming the culprit, keeps it in LastWarmupError, releases whatever it had
// created and stays in warm-up with no section and no racer: play cannot start on half a level.
//
// Racer templates: the player's carries a Player on its root, an opponent's an AI; each of them
// names the racer's Character (charac), which has a Walker. Opponents are held back on the first
// two levels: each one's AI is told the socket count not to reach (OpponentEndIdxNotToBeReached)
// when it is placed.
#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "Toolkit/FSM/FiniteStateMachine.h"
#include "Toolkit/RandomGenerator.h"
#include "engine/core/EventList.h"
#include "engine/core/Object.h"
#include "engine/core/Transform.h"
#include "game/core/CoreCurrenciesController.h"
#include "game/core/CoreBehaviour.h"
#include "game/core/GameStateType.h"
#include "game/core/ScoreController.h"
#include "game/levels/LevelGenerator.h"
#include "game/levels/Section.h"
#include "game/race/AI.h"
#include "game/race/CamController.h"

class Character;
class Player;
class PickupLength;
class StartMarker;

class CoreController : public CoreBehaviour {
public:
    using SectionList = LevelGenerator::SectionList;

    // Set in the scene.
    engine::Ref<CoreDef> def;                        // the same asset the enclosing provider offers
    engine::Ref<CamController> cam;                  // set up at each warm-up and at victory
    engine::Ref<ScoreController> scoreController;    // the level's score

private:
    engine::Ref<engine::Transform> dynamicCont;      // parent of everything a level creates

public:
    engine::EventList<> onWarmup;            // end of every successful warm-up
    engine::EventList<> onGameStarted;       // by Go, before the state changes
    engine::EventList<> onGameWon;           // entering the won state
    engine::EventList<> onGameOver;          // entering the game-over state
    engine::EventList<> onRevive;            // by Revive, after the state changes
    engine::EventList<> onSectionCompleted;  // never raised: a level plays only its first section
    engine::EventList<> onSectionChanged;    // never raised (same)

    /// The opponents, in creation order (each one's racer is its charac).
    std::vector<engine::Ref<AI>> ais;
    /// When not empty at level generation, the level's drawn sections; cleared after each one.
    SectionList debugForcedLevel;

    CoreCurrenciesController currenciesController;
    ORV::UvelToolkit::FSM::FiniteStateMachine<GameStateType> GameStateMachine;
    GameStateType GS_WARMUP, GS_STARTED, GS_WON, GS_GAME_OVER;

    CoreController();
    /// A copy keeps the scene's settings only: no state, no level, no subscriber.
    CoreController(const CoreController& other);
    ~CoreController() override;

    // ---- the life of a level ---------------------------------------------------------------

    /// Chooses the seed for `levelIdx` (see the banner) and enters warm-up, which builds the
    /// level at once (also when already in warm-up).
    void Warmup(std::int64_t levelIdx);
    /// Raises onGameStarted and (re)enters the started state, whatever the current state.
    void Go();
    /// The level's section list from the level generator (debugForcedLevel first when set);
    /// CurrentSectionIndex back to 0.
    void GenerateLevel();
    /// The elimination rule, called by a racer just before it plugs into `newAnchor`
    /// (`currentAnchor`, the socket it leaves, is not used by the rule). Counts the racers through
    /// the step (each racer once, however often it takes the step's sockets); once the step's
    /// socket count is reached, every other racer still on a socket of an earlier step dies,
    /// and so does one without a socket whose last socket was of an earlier step
    /// (Character::lastAnchorStep), the player first (game over at once), then the opponents in
    /// order. Then spreads the
    /// racer's colour over the pickups of the stretch ahead of the socket's transition.
    void WillTakeAnchor(Character& character, NewAnchorTrigger* currentAnchor, NewAnchorTrigger& newAnchor);
    /// The first winner ends the race: the player's win enters the won state, an opponent's
    /// ends the game. Ignored outside the started state.
    void Win(Character& character);
    /// Credits the level's score as coins (victory screen, collect without bonus).
    void WinCurrencies();
    /// Credits `rawValue` coins (victory screen, after the multiplier gauge).
    void WinCurrenciesRaw(std::int32_t rawValue);
    bool CanRevive() const { return !reviveDone; }
    /// Back to the started state after a game over (one per warm-up; the caller checks CanRevive).
    void Revive();
    /// The receiver of touch input of the current state (the player in the started state), or null.
    IInputsListener* GetCurrentInputsListener() const;
    /// A racer took a cable-length pickup (scores for the player's racer only).
    void PickupTaken(Character& character, PickupLength& pickup);

    // ---- what a level is made of -----------------------------------------------------------

    Section* CurrentSection() const { return currentSection.Get(); }
    std::int32_t CurrentSectionIndex() const { return currentSectionIndex; }
    const SectionList& CurrentLevelPrefabs() const { return currentLevelPrefabs; }
    std::int64_t CurrentLevelIdx() const { return currentLevelIdx; }
    Player* CurrentPlayer() const;
    /// The player's Character, or null.
    Character* PlayerCharacter() const;
    bool ReviveDone() const { return reviveDone; }
    /// The seed the current level was built from.
    std::int32_t CurrentSeed() const { return currentSeed; }
    /// Sockets still free per elimination step of the current section.
    const std::vector<std::int32_t>& AnchorsLeftPerStep() const { return anchorsLeftPerStep; }
    /// Why the last warm-up could not place a level; empty after a successful one.
    const std::string& LastWarmupError() const { return lastWarmupError; }
    /// What opponents are told not to reach this level: the section's step count + 1 on the first
    /// two levels (index 1 or less), else -1 (no such socket count).
    std::int32_t OpponentEndIdxNotToBeReached() const { return opponentEndIdxNotToBeReached; }

    /// What keeps `racerTemplate` from being the player's (or an opponent's) racer: no Player (AI)
    /// on its root, or a racer missing its Character, Walker, cable template, rope solver or
    /// collider wrapper. Empty when it is usable. The warm-up and the validator share it.
    static std::string RacerTemplateProblem(const engine::SceneObject* racerTemplate, bool isPlayer);

    engine::Transform* DynamicContainer() const { return dynamicCont.Get(); }
    void SetDynamicContainer(engine::Transform* container) { dynamicCont = container; }

    template <class V> void Visit(V& v) {
        v("def", def);
        v("cam", cam);
        v("scoreController", scoreController);
        v("dynamicCont", dynamicCont);
    }

protected:
    void OnCreate() override;
    void OnFrame() override { GameStateMachine.Update(); }

private:
    // Warm-up steps; a false result abandons the warm-up (Fail has recorded why).
    void EnterWarmup();
    void Cleanup();
    bool CreateCurrentSection();
    bool CreateSection(const engine::SceneObject& sectionTemplate);
    bool CheckSectionSockets(const Section& section);
    bool CreatePlayers();
    /// Whether the player's (or an opponent's) racer template is usable (RacerTemplateProblem).
    bool CheckRacerTemplate(const engine::SceneObject* racerTemplate, bool isPlayer);
    /// A copy of `racerTemplate` on `marker`; the copy's `Steer`, or null.
    template <class Steer>
    Steer* PlaceRacer(const engine::SceneObject& racerTemplate, StartMarker& marker);
    void PlaceOpponent(AI& opponent);
    void SpawnFirstStretchColors();
    void SetupCamera();
    bool Fail(std::string message);
    void AddScore(std::int64_t points, engine::Transform* from);

    void EnterGame();
    void EnterWon();
    void EnterGameOver();
    void GameOver();
    bool IsCurrent(const GameStateType& state) const { return GameStateMachine.CurrentState() == &state; }
    CoreDef* Def();

    engine::Ref<Section> currentSection;
    std::int32_t currentSectionIndex = 0;
    std::int64_t currentLevelIdx = 0;
    engine::Ref<Player> currentPlayer;
    SectionList currentLevelPrefabs;
    bool levelGenerated = false;
    std::optional<SectionList> previousSectionsToRemove;
    ORV::UvelToolkit::RandomGenerator random;
    std::int32_t currentSeed = 0;
    std::vector<std::int32_t> anchorsLeftPerStep;
    std::vector<std::pair<int, int>> countedTakes;  // (racer id, step) already counted this level
    std::vector<int> scoredSockets;                 // sockets that have scored for the player this level
    bool reviveDone = false;
    std::string lastWarmupError;
    std::int32_t opponentEndIdxNotToBeReached = -1;
};
