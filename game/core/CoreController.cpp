/*
 * Runs a level from warm-up to victory or game over as a state machine whose start actions do the
 * work. Warmup chooses the seed and enters the warm-up state, which clears the old level,
 * generates the section list, places the section and racers, sets up the camera and announces the
 * result. During play WillTakeAnchor, PickupTaken and Win feed the score, the elimination counters
 * and the state changes. One random generator, reseeded at every warm-up, is handed in turn to
 * level generation, section set-up and the draw of the player's marker.
 */
#include "game/core/CoreController.h"

#include <algorithm>

#include <limits>
#include <type_traits>

#include "Toolkit/Pooling/PoolsManager.h"
#include "Toolkit/RandomExtensions.h"
#include "engine/core/Instantiate.h"
#include "engine/core/Log.h"
#include "engine/core/SceneObject.h"
#include "game/levels/Transition.h"
#include "game/race/Character.h"
#include "game/race/PickupLength.h"
#include "game/race/Player.h"
#include "game/race/StartMarker.h"
#include "game/race/Walker.h"

using ORV::UvelToolkit::RandomExtensions;
using ORV::UvelToolkit::RandomGenerator;
using ORV::UvelToolkit::Pooling::PoolsManager;

namespace {
constexpr float INF = std::numeric_limits<float>::infinity();
}

// The clock seeds only the first draws. Warmup replaces the generator, so each later seed is drawn
// from the generator of the level before.
CoreController::CoreController() : random(RandomGenerator::FromClock()) {}

// The level in progress is not copied, nor are the state actions: those capture `this` and are set
// for the copy in its own OnCreate.
CoreController::CoreController(const CoreController& o)
    : CoreBehaviour(o),
      def(o.def),
      cam(o.cam),
      scoreController(o.scoreController),
      dynamicCont(o.dynamicCont),
      random(RandomGenerator::FromClock()) {}

CoreController::~CoreController() = default;

// The controller's own definition wins over the provider's. The result is null only when the
// provider holds none; with no provider at all GetCoreDef throws.
CoreDef* CoreController::Def() {
    if (CoreDef* d = def.Get()) return d;
    return GetCoreDef();
}

void CoreController::OnCreate() {
    GS_WARMUP.startAction = [this] { EnterWarmup(); };
    GS_STARTED.startAction = [this] { EnterGame(); };
    // The player is looked up at each call, because every warm-up creates a new one.
    GS_STARTED.getInputsListenerFunc = [this]() -> IInputsListener* { return currentPlayer.Get(); };
    GS_WON.startAction = [this] { EnterWon(); };
    GS_GAME_OVER.startAction = [this] { EnterGameOver(); };
    if (const CoreDef* d = def.Get()) currenciesController.Setup(d->currencies);
    // A first Warmup for the index already in currentLevelIdx may keep the current seed, so there
    // has to be one by then.
    currentSeed = random.NextInt();
}

// ---- seeds and warm-up ------------------------------------------------------------------------

void CoreController::Warmup(std::int64_t levelIdx) {
    const ProgressionDef* progression = Def() ? Def()->GetProgression() : nullptr;
    // A new index always gets a new seed, and the sections just played can be withheld from the
    // next level. The same index keeps the earlier exclusion list, so a replay hands the generator
    // the same seed and the same exclusions.
    if (levelIdx != currentLevelIdx) {
        // Before the first generation there are no previous sections to withhold, which
        // levelGenerated tells.
        if (progression && progression->removePreviousSectionsForNextGame && levelGenerated)
            previousSectionsToRemove = currentLevelPrefabs;
        else
            previousSectionsToRemove.reset();
        currentSeed = random.NextInt();
    } else if (!progression || !progression->replaySameLevelsAfterGameOver) {
        currentSeed = random.NextInt();
    }
    // Needed on a replay too: the generator has moved on since the level was made, and only a
    // restart from the seed repeats its draws.
    random = RandomGenerator(currentSeed);
    // Set before the state change, as the warm-up action reads the index for generation and for
    // the opponents' rule.
    currentLevelIdx = levelIdx;
    GameStateMachine.SetState(&GS_WARMUP);
}

// Always returns false, so a failing step can log, clean up and report in a single return
// statement.
bool CoreController::Fail(std::string message) {
    engine::Log::Error("Level {} cannot be warmed up: {}", currentLevelIdx, message);
    lastWarmupError = std::move(message);
    // Nothing half placed stays behind: the level is released as the next warm-up would.
    Cleanup();
    return false;
}

void CoreController::EnterWarmup() {
    reviveDone = false;
    lastWarmupError.clear();
    // Comes before the checks below, so a warm-up that is refused does not leave the previous
    // level standing.
    Cleanup();
    if (!Def()) {
        Fail("there is no game definition (def, or the CoreDefProvider's)");
        return;
    }
    if (!dynamicCont) {
        Fail("the core controller has no dynamic container (dynamicCont)");
        return;
    }
    GenerateLevel();
    // Whichever step fails has already called Fail, which set currentSection to null; the lines
    // below dereference it and must not run. onWarmup is not raised for a failed level.
    if (!CreateCurrentSection() || !CreatePlayers()) return;
    anchorsLeftPerStep.clear();
    // Each counter starts at the number of sockets its step lists and falls by one for each racer
    // that gets through.
    for (const Section::EliminationStep& step : currentSection->eliminationSteps)
        anchorsLeftPerStep.push_back(static_cast<std::int32_t>(step.anchors.size()));
    SetupCamera();
    // Raised last, so listeners find the section, racers, counters and camera ready.
    onWarmup.Invoke();
}

// Drops the score, the counters and the references to the level's objects, then releases the
// objects themselves. Used both at the start of a warm-up and after one that failed half way.
void CoreController::Cleanup() {
    if (ScoreController* score = scoreController.Get()) score->Reset();
    currenciesController.Reset();
    ais.clear();
    currentSection = nullptr;
    currentPlayer = nullptr;
    anchorsLeftPerStep.clear();
    countedTakes.clear();
    scoredSockets.clear();
    engine::Transform* container = dynamicCont.Get();
    // Reached with no container when dynamicCont is not set: EnterWarmup cleans up before it
    // checks for one.
    if (!container) return;
    PoolsManager::ReleaseAllPooledChildren(container);
    // Collected first: releasing detaches each child from the container.
    std::vector<engine::Ref<engine::SceneObject>> children;
    for (size_t i = 0; i < container->ChildCount(); ++i) children.emplace_back(&container->Child(i).GetSceneObject());
    for (const auto& child : children) PoolsManager::ReleaseObject(child.Get());
}

void CoreController::GenerateLevel() {
    // The exclusion list is passed as a null pointer when there is none, which keeps "nothing to
    // exclude" apart from an empty list.
    currentLevelPrefabs = LevelGenerator::GenerateLevel(Def(), currentLevelIdx, random, &debugForcedLevel,
                                                        previousSectionsToRemove ? &*previousSectionsToRemove : nullptr);
    levelGenerated = true;
    // A forced level serves one generation only; the next warm-up goes back to the normal choice.
    debugForcedLevel.clear();
    currentSectionIndex = 0;
}

bool CoreController::CreateCurrentSection() {
    if (currentLevelPrefabs.empty()) return Fail("the level generator gave no section");
    // GenerateLevel has just set the index to 0, so a warm-up places the first section of the
    // list.
    const engine::SceneObject* sectionTemplate = currentLevelPrefabs[static_cast<size_t>(currentSectionIndex)].Get();
    if (!sectionTemplate) return Fail("the level's section list holds an empty entry");
    return CreateSection(*sectionTemplate);
}

// The Section must sit on the template's root, because the copy is made through that component and
// comes back as the new Section.
bool CoreController::CreateSection(const engine::SceneObject& sectionTemplate) {
    if (!sectionTemplate.Find<Section>()) return Fail("section template " + sectionTemplate.Name() + " has no Section on its root");
    engine::InstantiateParams params;
    params.parent = dynamicCont.Get();
    params.setWorldPlacement = true;
    Section* section = engine::Instantiate(*sectionTemplate.Find<Section>(), params);
    if (!section) return Fail("section " + sectionTemplate.Name() + " could not be created");
    currentSection = section;
    if (!section->Setup(Def(), random)) return Fail("section " + sectionTemplate.Name() + " could not be set up");
    return CheckSectionSockets(*section);
}

bool CoreController::CheckSectionSockets(const Section& section) {
    // The elimination rule indexes its counters by the socket's step.
    const int steps = static_cast<int>(section.eliminationSteps.size());
    std::vector<NewAnchorTrigger*> sockets;
    section.FindAllInDescendants(sockets, true);
    // With 3 steps, -1 (no step) and 0 to 2 pass, while 3 or -2 fails the warm-up.
    for (const NewAnchorTrigger* s : sockets)
        if (s->eliminationStep != -1 && (s->eliminationStep < 0 || s->eliminationStep >= steps))
            return Fail("socket " + s->Name() + " of section " + section.Name() + " belongs to elimination step " +
                        std::to_string(s->eliminationStep) + ", but the section has " + std::to_string(steps));
    return true;
}

// ---- racers -----------------------------------------------------------------------------------

std::string CoreController::RacerTemplateProblem(const engine::SceneObject* racerTemplate, bool isPlayer) {
    // Gives the first thing missing from a racer template, or an empty string when it is complete.
    // The checks go from the root inwards, since each one dereferences what the one before it
    // found.
    const char* what = isPlayer ? "player" : "opponent";
    if (!racerTemplate) return std::string("the game definition has no ") + what + " template";
    const std::string name = std::string(what) + " template " + racerTemplate->Name();
    const char* steerName = isPlayer ? "Player" : "AI";
    const Character* c = nullptr;
    if (isPlayer) {
        const Player* p = racerTemplate->Find<Player>();
        if (!p) return name + " has no " + steerName + " on its root";
        c = p->charac.Get();
    } else {
        const AI* a = racerTemplate->Find<AI>();
        if (!a) return name + " has no " + steerName + " on its root";
        c = a->charac.Get();
    }
    if (!c) return name + ": its " + steerName + " has no Character (charac)";
    if (!c->walker) return name + ": its Character has no Walker (walker)";
    if (!c->ropePrefab) return name + ": its Character has no cable template (ropePrefab)";
    if (!c->ropePrefab->rope) return name + ": its cable template has no rope";
    if (!c->lumoSolver) return name + ": its Character has no rope solver (lumoSolver)";
    if (!c->character) return name + ": its Character has no collider wrapper (character)";
    return {};
}

bool CoreController::CheckRacerTemplate(const engine::SceneObject* racerTemplate, bool isPlayer) {
    std::string problem = RacerTemplateProblem(racerTemplate, isPlayer);
    // Fail is reached only with a problem in hand, so a complete template has no side effect.
    return problem.empty() || Fail(std::move(problem));
}

template <class Steer>
Steer* CoreController::PlaceRacer(const engine::SceneObject& racerTemplate, StartMarker& marker) {
    engine::InstantiateParams params;
    params.parent = dynamicCont.Get();
    params.setWorldPlacement = true;
    params.position = marker.GetTransform().Position();
    params.rotation = marker.GetTransform().Rotation();
    engine::CloneMap map;
    if (!engine::Instantiate(racerTemplate, params, &map)) return nullptr;
    // The clone map leads from the template's steering component to its counterpart in the new
    // copy.
    Steer* steer = map.Find(racerTemplate.Find<Steer>());
    // A copy without its Character counts as a failure, so callers may dereference charac
    // unchecked.
    return steer && steer->charac ? steer : nullptr;
}

// Checks the markers, templates and colours, then puts the player on a drawn marker and an
// opponent on each of the others. A failure during placing goes through Fail, which removes the
// racers already placed.
bool CoreController::CreatePlayers() {
    CoreDef* d = Def();
    const CoreDef* templates = GetCoreDef();
    std::vector<StartMarker*> markers = currentSection->GetStartPositions();
    if (markers.empty()) return Fail("section " + currentSection->Name() + " has no start marker");

    // Everything is checked before anything is placed.
    const engine::SceneObject* playerTemplate = templates->player.prefab.Get();
    if (!CheckRacerTemplate(playerTemplate, true)) return false;
    std::vector<std::string> opponentColors;
    for (const RopeColors& c : d->ropeColors) opponentColors.push_back(c.name);
    for (auto it = opponentColors.begin(); it != opponentColors.end(); ++it)
        if (*it == d->playerColor) {
            // Erasing invalidates the iterator, so the loop has to stop here.
            opponentColors.erase(it);
            break;
        }
    const engine::SceneObject* opponentTemplate = templates->ai.prefab.Get();
    // A section with a single marker has no opponents, so neither spare colours nor an opponent
    // template is demanded of it.
    if (markers.size() > 1) {
        if (opponentColors.empty())
            return Fail("the game definition has no rope colour besides the player's \"" + d->playerColor + "\" for the " +
                        std::to_string(markers.size() - 1) + " opponents of section " + currentSection->Name());
        if (!CheckRacerTemplate(opponentTemplate, false)) return false;
    }

    // The player's marker is the only draw of this step (none with a single marker).
    const size_t playerIndex = static_cast<size_t>(RandomExtensions::ListIndex(random, markers));
    StartMarker* playerMarker = markers[playerIndex];
    // What remains are the opponents' markers, still in the section's order.
    markers.erase(markers.begin() + static_cast<std::ptrdiff_t>(playerIndex));
    Player* player = PlaceRacer<Player>(*playerTemplate, *playerMarker);
    if (!player) return Fail("the player's racer could not be created from " + playerTemplate->Name());
    currentPlayer = player;
    Character* playerCharacter = player->charac.Get();
    playerMarker->Paint(d->playerColor);
    playerCharacter->Init(this, d->playerColor, true);

    const std::int32_t steps = static_cast<std::int32_t>(currentSection->eliminationSteps.size());
    // On the first two levels (index 0 and 1) this is one more than the step count, so 4 for a
    // section with 3 steps. From index 2 on it is -1, meaning no limit.
    opponentEndIdxNotToBeReached = currentLevelIdx <= 1 ? steps + 1 : -1;
    for (size_t i = 0; i < markers.size(); ++i) {
        AI* opponent = PlaceRacer<AI>(*opponentTemplate, *markers[i]);
        if (!opponent) return Fail("an opponent's racer could not be created from " + opponentTemplate->Name());
        // Colours repeat when there are more opponents than colours: with two colours, three
        // opponents get the first, the second and the first again. The list cannot be empty here,
        // as that was refused above.
        const std::string& colour = opponentColors[i % opponentColors.size()];
        markers[i]->Paint(colour);
        opponent->charac->Init(this, colour, false);
        PlaceOpponent(*opponent);
        ais.emplace_back(opponent);
    }
    // Done after the loop, because it reads the colours of all opponents from `ais`.
    SpawnFirstStretchColors();
    return true;
}

void CoreController::PlaceOpponent(AI& opponent) {
    // The opponent's own rule, on the same level index and step count as
    // opponentEndIdxNotToBeReached.
    opponent.SetWinCondition(currentLevelIdx, static_cast<std::int32_t>(currentSection->eliminationSteps.size()));
    // The pace of this section, and a gentler one while opponents are held back.
    float ratio = currentSection->opponentSpeedRatio;
    // The two ratios multiply: a section at 1.2 with a held-back ratio of 0.5 gives 0.6.
    if (opponent.EndIdxNotToBeReached() != -1) ratio *= Def()->ai.heldBackSpeedRatio;
    if (Character* c = opponent.charac.Get())
        if (Walker* w = c->walker.Get()) w->SetSpeedRatio(ratio);
}

// Paints the stretch before the first transition with the colours of all racers, opponents first
// and the player last. WillTakeAnchor takes over from there, one stretch and one colour at a time.
void CoreController::SpawnFirstStretchColors() {
    CoreDef* d = Def();
    std::vector<const RopeColors*> colors;
    for (const auto& ai : ais)
        if (const Character* c = ai ? ai->charac.Get() : nullptr) colors.push_back(RopeColors::GetDef(d, c->color));
    colors.push_back(RopeColors::GetDef(d, d->playerColor));
    const Transition* first = currentSection->GetFirstTransitionOrNull();
    // Without a transition the first stretch has no end, so the colours cover the whole section.
    const float maxZ = first ? first->GetTransform().Position().z : INF;
    currentSection->SpawnColors(colors, engine::Vector2(-INF, maxZ));
}

void CoreController::SetupCamera() {
    CamController* rig = cam.Get();
    if (!rig) return;
    const Player* p = currentPlayer.Get();
    if (Def()->player.camFollow && p) {
        rig->Setup(&p->GetTransform(), currentSection->cameraBorder.Get());
    } else {
        // The nulls replace the target and border an earlier warm-up gave the rig.
        rig->Setup(nullptr, nullptr);
    }
}

Player* CoreController::CurrentPlayer() const { return currentPlayer.Get(); }

// Null when no player is placed, for example after a failed warm-up; comparing a racer with it is
// then simply false.
Character* CoreController::PlayerCharacter() const {
    const Player* p = currentPlayer.Get();
    return p ? p->charac.Get() : nullptr;
}

// ---- play -------------------------------------------------------------------------------------

void CoreController::Go() {
    // Listeners hear of the start before the state changes, so for them the game is not yet in
    // GS_STARTED.
    onGameStarted.Invoke();
    GameStateMachine.SetState(&GS_STARTED);
}

// Handles a racer taking a socket in three parts: the player's score, the elimination count of the
// socket's step, and the colour of the stretch ahead. A socket with step -1 takes part in the
// first only.
void CoreController::WillTakeAnchor(Character& character, NewAnchorTrigger* /*currentAnchor*/, NewAnchorTrigger& newAnchor) {
    CoreDef* d = Def();
    Character* playerCharacter = PlayerCharacter();
    // A socket scores once a level: a player who lets go and takes the same socket again (it
    // comes free once its cable is reeled in) must not farm points.
    if (&character == playerCharacter && std::find(scoredSockets.begin(), scoredSockets.end(), newAnchor.Id()) == scoredSockets.end()) {
        scoredSockets.push_back(newAnchor.Id());
        AddScore(d->score.pointsPerAnchor, &newAnchor.GetTransform());
    }

    // Elimination: a step counts the racers that get through it, so each racer counts once per
    // step, however often it takes that step's sockets.
    const int step = newAnchor.eliminationStep;
    if (step == -1) return;
    if (step < 0 || static_cast<size_t>(step) >= anchorsLeftPerStep.size()) {
        // Warm-up refuses such sockets; one made later is outside every step's count.
        engine::Log::Error("Socket {} belongs to elimination step {}, which the current section does not have",
                           newAnchor.Name(), step);
        return;
    }
    // Racer and step together form the key. In a step with two sockets, racer A brings the counter
    // to 1, A again leaves it at 1, and B brings it to 0, which eliminates whoever is still
    // behind.
    const std::pair<int, int> take{character.Id(), step};
    const bool counted = std::find(countedTakes.begin(), countedTakes.end(), take) != countedTakes.end();
    if (!counted) {
        countedTakes.push_back(take);
        --anchorsLeftPerStep[static_cast<size_t>(step)];
    }
    // Also tested when the take was not counted, and below 1 rather than equal to 0, so a full
    // step stays full.
    if (anchorsLeftPerStep[static_cast<size_t>(step)] < 1) {
        // A racer without a socket (it dropped its cable, or left it in a door socket) counts
        // with the last socket it held. One that let go of an earlier step's socket is as far
        // behind as one still holding it; spared, it is left with no way on (every socket of the
        // step it needs is held) and a race nobody may win or lose.
        auto leftBehind = [&](Character* c) {
            // The racer taking the socket is spared outright: its currentAnchor may still be the
            // one it is leaving.
            if (!c || c == &character) return false;
            const NewAnchorTrigger* held = c->currentAnchor.Get();
            // When step 2 fills up, a racer on a step 1 socket is out, while one on a step 2 or
            // step 3 socket stays in.
            return (held ? held->eliminationStep : c->lastAnchorStep) < step;
        };
        // The player is tested apart from `ais`, which holds opponents only, and its elimination
        // also ends the game.
        if (leftBehind(playerCharacter)) {
            playerCharacter->Die();
            GameOver();
        }
        for (const auto& ai : ais)
            if (Character* c = ai ? ai->charac.Get() : nullptr; leftBehind(c)) c->Die();
    }

    // The racer's colour over the stretch ahead of the socket's transition, taken or not.
    const Transition* transition = newAnchor.GetSceneObject().FindInAncestors<Transition>(true);
    Section* section = currentSection.Get();
    if (!transition || !section) return;
    const Transition* next = section->GetNextTransition(transition);
    const RopeColors* colors[] = {RopeColors::GetDef(d, character.color)};
    // With this transition at z 10 and the next at z 25, the colour covers 10 to 25; after the
    // last transition it has no upper end.
    section->SpawnColors(colors, engine::Vector2(transition->GetTransform().Position().z,
                                                 next ? next->GetTransform().Position().z : INF));
}

void CoreController::PickupTaken(Character& character, PickupLength& pickup) {
    // Pickups taken by opponents score nothing.
    if (&character == PlayerCharacter()) AddScore(Def()->score.pointsPerPickup, &pickup.GetTransform());
}

void CoreController::AddScore(std::int64_t points, engine::Transform* from) {
    // A rule left at 0 scores nothing at all: no increase is announced either.
    if (points == 0) return;
    if (ScoreController* score = scoreController.Get()) score->IncScore(points, from);
}

void CoreController::Win(Character& character) {
    // Only the first finish of a race counts: it moves the state on, and later calls return here.
    if (!IsCurrent(GS_STARTED)) return;
    Character* playerCharacter = PlayerCharacter();
    // The player is stopped whoever finished first.
    if (playerCharacter && playerCharacter->walker) playerCharacter->walker->StopMove();
    if (&character == playerCharacter) GameStateMachine.SetState(&GS_WON);
    else GameOver();
}

void CoreController::GameOver() {
    // Ignored outside GS_STARTED, so a game over can neither follow a victory nor be announced
    // twice in a row.
    if (IsCurrent(GS_STARTED)) GameStateMachine.SetState(&GS_GAME_OVER);
}

void CoreController::EnterGame() { engine::Log::Info("Enter Game"); }

void CoreController::EnterWon() {
    engine::Log::Info("VICTORY");
    // The bonus is in the score before anyone hears of the victory (the best score is recorded then).
    const CoreScoreDef& rule = Def()->score;
    const Player* p = currentPlayer.Get();
    engine::Transform* playerTransform = p ? &p->GetTransform() : nullptr;
    // With a win bonus of 50, 10 per opponent and 3 opponents, this adds 80. Eliminated opponents
    // count as well, since `ais` shrinks only at cleanup. The factors are widened first, so the
    // product is formed in 64 bits.
    AddScore(static_cast<std::int64_t>(rule.winBonus) +
                 static_cast<std::int64_t>(rule.winBonusPerOpponent) * static_cast<std::int64_t>(ais.size()),
             playerTransform);
    onGameWon.Invoke();
    if (CamController* rig = cam.Get()) {
        rig->SetFollowTarget(playerTransform);
        if (engine::Animator* a = rig->anim.Get()) a->SetBool("IsWin", true);
    }
}

void CoreController::EnterGameOver() {
    engine::Log::Info("GAME OVER");
    onGameOver.Invoke();
}

// Carries on the same race: nothing is cleaned up or placed anew, so the score, the counters and
// the racers stay as they were, and onGameStarted is not raised again. reviveDone stays true until
// the next warm-up.
void CoreController::Revive() {
    reviveDone = true;
    GameStateMachine.SetState(&GS_STARTED);
    onRevive.Invoke();
}

void CoreController::WinCurrencies() {
    // Without a score controller the amount is 0; otherwise one point is one unit of the raw
    // amount.
    const std::int64_t score = scoreController ? scoreController->Score() : 0;
    WinCurrenciesRaw(static_cast<std::int32_t>(score));
}

void CoreController::WinCurrenciesRaw(std::int32_t rawValue) {
    const Player* p = currentPlayer.Get();
    // The player's transform goes along as the place the coins come from, or null when no player
    // is placed.
    currenciesController.WinCurrency(rawValue, p ? &p->GetTransform() : nullptr);
}

// Only GS_STARTED was given a listener function in OnCreate. Before the first warm-up there may be
// no state at all, which also gives null.
IInputsListener* CoreController::GetCurrentInputsListener() const {
    const GameStateType* state = GameStateMachine.CurrentState();
    return state ? state->GetInputsListener() : nullptr;
}
