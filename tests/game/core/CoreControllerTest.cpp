// The core controller: the seed rules across warm-ups, what a warm-up places (racers on their
// markers with their colours, counters, pickups of the first stretch, the camera), the
// elimination rule, the first winner, revive, the input receiver per state, the scoring rule,
// and warm-ups that must refuse a level they cannot place.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

#include "CoreStage.h"
#include "Toolkit/RandomGenerator.h"
#include "engine/core/Log.h"
#include "game/race/PickupsUpdater.h"

namespace coretest {
namespace {

using engine::LogCapture;
using engine::LogLevel;
using ORV::UvelToolkit::RandomGenerator;

/// What a warm-up decided: the section, its parts, the player's marker, the opponents' colours.
struct Level {
    std::int32_t seed = 0;
    std::string section;
    std::vector<std::string> parts;
    engine::Vector3 playerAt{0.f};
    std::vector<std::string> colours;
    bool operator==(const Level&) const = default;
};

Level Snapshot(const CoreStage& s) {
    Level l;
    l.seed = s.core->CurrentSeed();
    const Section* section = s.core->CurrentSection();
    if (!section) return l;
    l.section = section->Name();
    for (const char* point : {"Start", "T3", "T2", "Win", "Pick0", "Pick1", "Pick2"})
        l.parts.push_back(sectiontest::Content::PartAt(*section, point));
    l.playerAt = s.PlayerCharacter()->GetTransform().Position();
    for (const auto& ai : s.core->ais) l.colours.push_back(ai->charac->color);
    return l;
}

std::vector<std::string> SectionNames(const CoreController& core) {
    std::vector<std::string> names;
    for (const auto& t : core.CurrentLevelPrefabs()) names.push_back(t->Name());
    return names;
}

TEST(CoreSeeds, TheSameLevelIndexReplaysItsLevelOnlyWhenTheProgressionSaysSo) {
    for (bool replay : {true, false}) {
        SCOPED_TRACE(replay ? "replaying" : "not replaying");
        StageOptions o;
        o.replaySameLevels = replay;
        CoreStage s(o);
        s.core->Warmup(3);
        const Level first = Snapshot(s);
        s.core->Warmup(3);
        const Level second = Snapshot(s);
        if (replay) {
            EXPECT_EQ(second, first);
        } else {
            EXPECT_NE(second.seed, first.seed);
        }
    }
}

TEST(CoreSeeds, TheFirstWarmupOfLevelZeroUsesTheSeedDrawnAtCreation) {
    CoreStage s;
    const std::int32_t atCreation = s.core->CurrentSeed();
    s.core->Warmup(0);
    EXPECT_EQ(s.core->CurrentSeed(), atCreation);
    s.core->Warmup(1);
    EXPECT_NE(s.core->CurrentSeed(), atCreation);
}

TEST(CoreSeeds, ANewLevelIndexDrawsItsSeedFromTheLevelJustPlayed) {
    // Two runs from the same clock seed: the seed chain is the same, and replaying level 0 in
    // between (same seed, same draws) leaves the seed of level 1 unchanged.
    auto seedOfLevelOne = [](bool replayLevelZero) {
        RandomGenerator::SeedClockSource(99);
        CoreStage s;
        s.core->Warmup(0);
        if (replayLevelZero) s.core->Warmup(0);
        s.core->Warmup(1);
        RandomGenerator::UseClockSource();
        return Snapshot(s);
    };
    const Level once = seedOfLevelOne(false);
    EXPECT_EQ(seedOfLevelOne(true), once);
    EXPECT_EQ(seedOfLevelOne(false), once);
}

TEST(CoreSeeds, TheNextLevelLeavesOutTheSectionsOfTheLevelJustPlayedWhenAsked) {
    for (int seed = 1; seed <= 6; ++seed) {
        SCOPED_TRACE(seed);
        RandomGenerator::SeedClockSource(static_cast<std::uint64_t>(seed));
        StageOptions o;
        o.removePreviousSections = true;
        CoreStage s(o);
        RandomGenerator::UseClockSource();
        s.core->Warmup(3);
        const std::vector<std::string> played = SectionNames(*s.core);
        s.core->Warmup(4);
        for (const std::string& name : SectionNames(*s.core))
            EXPECT_EQ(std::count(played.begin(), played.end(), name), 0) << name;
    }
}

TEST(CoreWarmup, RacersTakeTheirMarkersAndOpponentsTheOtherColoursInListOrder) {
    CoreStage s;
    s.core->Warmup(2);
    ASSERT_TRUE(s.core->LastWarmupError().empty()) << s.core->LastWarmupError();
    ASSERT_TRUE(s.InState(s.core->GS_WARMUP));
    Character* player = s.PlayerCharacter();
    ASSERT_NE(player, nullptr);
    EXPECT_TRUE(player->isPlayer());
    EXPECT_EQ(player->color, "green");
    ASSERT_EQ(s.core->ais.size(), 3u);
    const std::vector<std::string> expected{"red", "blue", "red"};  // wrapping after the last colour
    std::vector<StartMarker*> markers = s.core->CurrentSection()->GetStartPositions();
    markers.erase(std::find(markers.begin(), markers.end(), s.MarkerUnder(*player)));
    for (size_t i = 0; i < 3; ++i) {
        Character* opponent = s.Opponent(i);
        EXPECT_FALSE(opponent->isPlayer());
        EXPECT_EQ(opponent->color, expected[i]);
        // The remaining markers, in marker order, each painted in its racer's colour.
        EXPECT_EQ(s.MarkerUnder(*opponent), markers[i]);
        EXPECT_EQ(markers[i]->color->color, expected[i]);
        EXPECT_EQ(&opponent->GetTransform().Parent()->GetTransform(), s.dynamic);
    }
    EXPECT_EQ(s.MarkerUnder(*player)->color->color, "green");
    EXPECT_EQ(s.core->AnchorsLeftPerStep(), (std::vector<std::int32_t>{3, 2}));
    EXPECT_EQ(&s.core->CurrentSection()->GetTransform().Parent()->GetTransform(), s.dynamic);
    EXPECT_EQ(s.core->CurrentSection()->GetTransform().Position(), engine::Vector3(0.f));

    // Pickups of the first stretch (before the transition to three) in every racer's colour:
    // the group at z 10 shares its four pickups between four racers; the later ones stay empty.
    std::vector<PickupsUpdater*> groups;
    s.core->CurrentSection()->FindAllInDescendants(groups);
    ASSERT_EQ(groups.size(), 3u);
    std::vector<std::string> shown;
    for (size_t i = 0; i < groups[0]->PickupCount(); ++i)
        if (groups[0]->PickupAt(i)->CanBeTaken()) shown.push_back(groups[0]->PickupAt(i)->color->color);
    std::sort(shown.begin(), shown.end());
    EXPECT_EQ(shown, (std::vector<std::string>{"blue", "green", "red", "red"}));
    for (size_t g = 1; g < 3; ++g)
        for (size_t i = 0; i < groups[g]->PickupCount(); ++i) EXPECT_FALSE(groups[g]->PickupAt(i)->CanBeTaken());
}

TEST(CoreWarmup, OpponentsAreHeldBackOnTheFirstTwoLevelsOnly) {
    struct Case {
        std::int64_t level;
        std::int32_t endIdx;
    };
    const Case cases[] = {{0, 3}, {1, 3}, {2, -1}, {7, -1}};  // two steps + 1, or none
    CoreStage s;
    for (const Case& c : cases) {
        s.core->Warmup(c.level);
        EXPECT_EQ(s.core->OpponentEndIdxNotToBeReached(), c.endIdx) << c.level;
        ASSERT_EQ(s.core->ais.size(), 3u);
        for (size_t i = 0; i < 3; ++i) EXPECT_EQ(s.OpponentAI(i)->EndIdxNotToBeReached(), c.endIdx) << c.level << " " << i;
    }
}

TEST(CoreWarmup, OpponentsRunAtTheSectionsPaceAndSlowerWhileHeldBack) {
    struct Case {
        const char* name;
        std::int64_t level;
        float sectionRatio;  // below 0: the section sets none
        float expected;      // the opponents' walker speed ratio
    };
    const float heldBack = 0.5f;
    const Case cases[] = {
        {"no pace set, not held back", 2, -1.f, 1.f},
        {"the section's pace", 3, 0.8f, 0.8f},
        {"held back: the section's pace, slowed", 0, 0.8f, 0.4f},
        {"held back on a section without a pace", 1, -1.f, 0.5f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        StageOptions o;
        coretest::SectionDesc d = coretest::RaceSection("Paced");
        d.opponentSpeedRatio = c.sectionRatio;
        o.sections = {d};
        CoreStage s(o);
        s.def->ai.heldBackSpeedRatio = heldBack;
        s.core->Warmup(c.level);
        ASSERT_EQ(s.core->ais.size(), 3u);
        for (size_t i = 0; i < 3; ++i) EXPECT_FLOAT_EQ(s.OpponentAI(i)->charac->walker->SpeedRatio(), c.expected) << i;
        EXPECT_FLOAT_EQ(s.core->PlayerCharacter()->walker->SpeedRatio(), 1.f);
    }
}

TEST(CoreWarmup, AWarmupClearsThePreviousLevelTheScoreTheCurrenciesAndTheRevive) {
    CoreStage s;
    s.core->Warmup(0);
    engine::Ref<Section> oldSection = s.core->CurrentSection();
    engine::Ref<Character> oldPlayer = s.PlayerCharacter();
    s.score->IncScore(40, nullptr);
    s.core->currenciesController.WinCurrency(12, nullptr);
    s.core->currenciesController.MultiplyCurrencies(nullptr);
    s.core->Go();
    s.core->Revive();
    ASSERT_FALSE(s.core->CanRevive());

    s.core->Warmup(0);
    s.Frames(1);
    EXPECT_EQ(oldSection.Get(), nullptr);
    EXPECT_EQ(oldPlayer.Get(), nullptr);
    EXPECT_EQ(s.score->Score(), 0);
    EXPECT_EQ(s.core->currenciesController.CurrenciesWon, 0);
    EXPECT_FALSE(s.core->currenciesController.CurrenciesMultiplied);
    EXPECT_TRUE(s.core->CanRevive());
    // One section, the player and three opponents, with the player's chain and three others
    // moved out of the racers, and nothing else.
    EXPECT_EQ(s.dynamic->ChildCount(), 1u + 4u + 4u);
}

TEST(CoreElimination, TheLastSocketOfAStepEliminatesTheRacersLeftOnEarlierSteps) {
    CoreStage s;
    s.core->Warmup(2);
    s.core->Go();
    Character* player = s.PlayerCharacter();
    Character* taker = s.Opponent(0);
    Character* sameStep = s.Opponent(1);
    Character* startSocket = s.Opponent(2);
    NewAnchorTrigger* a0 = s.SocketNamed("A0");
    NewAnchorTrigger* a1 = s.SocketNamed("A1");
    NewAnchorTrigger* b0 = s.SocketNamed("B0");
    NewAnchorTrigger* b1 = s.SocketNamed("B1");
    NewAnchorTrigger* s0 = s.SocketNamed("S0");
    ASSERT_TRUE(a0 && a1 && b0 && b1 && s0);
    ASSERT_EQ(b0->eliminationStep, 1);
    ASSERT_EQ(s0->eliminationStep, -1);
    player->currentAnchor = a0;
    taker->currentAnchor = a1;
    startSocket->currentAnchor = s0;
    // Is the last opponent still alive when the game ends? The player goes first.
    bool lastOpponentAliveAtGameOver = false;
    s.core->onGameOver.Subscribe([&] { lastOpponentAliveAtGameOver = startSocket->isAlive; });

    // The first of two: one socket left, nobody eliminated.
    s.core->WillTakeAnchor(*sameStep, nullptr, *b0);
    sameStep->currentAnchor = b0;
    EXPECT_EQ(s.core->AnchorsLeftPerStep()[1], 1);
    for (Character* c : {player, taker, sameStep, startSocket}) EXPECT_TRUE(c->isAlive);
    EXPECT_TRUE(s.InState(s.core->GS_STARTED));

    // The second: the step is full.
    s.core->WillTakeAnchor(*taker, a1, *b1);
    EXPECT_EQ(s.core->AnchorsLeftPerStep()[1], 0);
    EXPECT_FALSE(player->isAlive);
    EXPECT_TRUE(s.InState(s.core->GS_GAME_OVER));
    EXPECT_TRUE(lastOpponentAliveAtGameOver);
    EXPECT_TRUE(taker->isAlive);        // the racer taking the socket
    EXPECT_TRUE(sameStep->isAlive);     // already on the same step
    EXPECT_FALSE(startSocket->isAlive); // on a socket of no step: earlier than any
}

TEST(CoreElimination, SocketsOfNoStepCountForNoStep) {
    CoreStage s;
    s.core->Warmup(2);
    s.core->Go();
    s.core->WillTakeAnchor(*s.Opponent(0), nullptr, *s.SocketNamed("S1"));
    EXPECT_EQ(s.core->AnchorsLeftPerStep(), (std::vector<std::int32_t>{3, 2}));
}

TEST(CoreElimination, ARacerWithoutASocketIsJudgedByTheLastSocketItHeld) {
    // It dropped its cable (or left it in a door socket) and walks free. Left on an earlier step
    // when the step fills, it could never take one of that step's sockets again: it goes like a
    // racer still holding its old socket. Of the same step or a later one, it is spared.
    struct Case {
        const char* name;
        std::int32_t lastStep;  // -1: a start socket, or none yet
        int filledStep;         // 0: A0..A2, three sockets; 1: B0, B1
        bool eliminated;
    };
    const Case cases[] = {
        {"dropped a start socket's cable, step 0 fills", -1, 0, true},
        {"dropped a step 0 socket's cable, step 1 fills", 0, 1, true},
        {"dropped a step 0 socket's cable, step 0 fills", 0, 0, false},
        {"dropped a step 1 socket's cable, step 1 fills", 1, 1, false},
        {"dropped a step 1 socket's cable, step 0 fills", 1, 0, false},
    };
    const std::vector<std::vector<const char*>> stepSockets{{"A0", "A1", "A2"}, {"B0", "B1"}};
    for (const bool player : {true, false}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.name) + (player ? ", the player" : ", an opponent"));
            CoreStage s;
            s.core->Warmup(2);
            s.core->Go();
            // The walker is the player or the last opponent; the others fill the step.
            Character* walker = player ? s.PlayerCharacter() : s.Opponent(2);
            std::vector<Character*> fillers{s.Opponent(0), s.Opponent(1)};
            fillers.push_back(player ? s.Opponent(2) : s.PlayerCharacter());
            walker->currentAnchor = nullptr;
            walker->lastAnchorStep = c.lastStep;
            const std::vector<const char*>& sockets = stepSockets[static_cast<size_t>(c.filledStep)];
            for (size_t i = 0; i < sockets.size(); ++i) {
                // Already on the step being filled: nobody else is left behind.
                for (Character* f : fillers) f->currentAnchor = s.SocketNamed(sockets[0]);
                s.core->WillTakeAnchor(*fillers[i], nullptr, *s.SocketNamed(sockets[i]));
            }
            EXPECT_EQ(s.core->AnchorsLeftPerStep()[static_cast<size_t>(c.filledStep)], 0);
            EXPECT_EQ(walker->isAlive, !c.eliminated);
            for (Character* f : fillers) EXPECT_TRUE(f->isAlive);
            EXPECT_EQ(s.InState(s.core->GS_GAME_OVER), player && c.eliminated);
        }
    }
}

TEST(CoreElimination, ThePlayerCompletingAStepEliminatesTheOpponentsBehindItAndPlaysOn) {
    CoreStage t;
    t.core->Warmup(2);
    t.core->Go();
    t.Opponent(0)->currentAnchor = t.SocketNamed("S0");
    t.Opponent(2)->currentAnchor = t.SocketNamed("A0");
    t.core->WillTakeAnchor(*t.Opponent(1), nullptr, *t.SocketNamed("B0"));
    t.core->WillTakeAnchor(*t.PlayerCharacter(), nullptr, *t.SocketNamed("B1"));
    EXPECT_FALSE(t.Opponent(0)->isAlive);
    EXPECT_FALSE(t.Opponent(2)->isAlive);
    EXPECT_TRUE(t.PlayerCharacter()->isAlive);
    EXPECT_TRUE(t.InState(t.core->GS_STARTED));
}

TEST(CoreElimination, ARacerTakingTheSameStepAgainCountsOnceAndScoresOncePerSocket) {
    // A racer that lets go of its socket stands free and may take it again once its cable is
    // reeled in: that must neither fill the step alone nor pay twice.
    CoreStage s;
    s.def->score.pointsPerAnchor = 10;
    s.core->Warmup(2);
    s.core->Go();
    Character* player = s.PlayerCharacter();
    Character* behind = s.Opponent(0);
    behind->currentAnchor = s.SocketNamed("S0");
    NewAnchorTrigger* b0 = s.SocketNamed("B0");
    for (int take = 0; take < 3; ++take) s.core->WillTakeAnchor(*player, nullptr, *b0);
    EXPECT_EQ(s.core->AnchorsLeftPerStep()[1], 1);
    EXPECT_TRUE(behind->isAlive);
    EXPECT_EQ(s.score->Score(), 10);
    // Another socket of the same step by the same racer still counts once for the step, but
    // scores as a socket of its own.
    s.core->WillTakeAnchor(*player, b0, *s.SocketNamed("B1"));
    EXPECT_EQ(s.core->AnchorsLeftPerStep()[1], 1);
    EXPECT_EQ(s.score->Score(), 20);
    // A second racer fills the step.
    s.core->WillTakeAnchor(*s.Opponent(1), nullptr, *b0);
    EXPECT_EQ(s.core->AnchorsLeftPerStep()[1], 0);
    EXPECT_FALSE(behind->isAlive);
}

TEST(CoreElimination, TakingATransitionsSocketSpreadsTheRacersColourOverTheStretchAhead) {
    CoreStage s;
    s.core->Warmup(2);
    std::vector<PickupsUpdater*> groups;
    s.core->CurrentSection()->FindAllInDescendants(groups);
    auto shown = [&](size_t g) {
        std::vector<std::string> colours;
        for (size_t i = 0; i < groups[g]->PickupCount(); ++i)
            if (groups[g]->PickupAt(i)->CanBeTaken()) colours.push_back(groups[g]->PickupAt(i)->color->color);
        return colours;
    };
    // A socket of the transition to three: the group between the transitions (z 60).
    s.core->WillTakeAnchor(*s.Opponent(1), nullptr, *s.SocketNamed("A0"));
    EXPECT_EQ(shown(1), (std::vector<std::string>{"blue"}));  // four pickups, three racers: one each
    EXPECT_TRUE(shown(2).empty());
    // A socket of the transition to two: the group after it (z 95), up to the end.
    s.core->WillTakeAnchor(*s.Opponent(0), nullptr, *s.SocketNamed("B0"));
    EXPECT_EQ(shown(2), (std::vector<std::string>{"red", "red"}));  // four pickups, two racers
    // A socket outside every transition spreads nothing.
    const std::vector<std::string> before = shown(0);
    s.core->WillTakeAnchor(*s.PlayerCharacter(), nullptr, *s.SocketNamed("S2"));
    EXPECT_EQ(shown(0), before);
}

TEST(CoreRace, TheFirstWinnerEndsTheRace) {
    struct Case {
        const char* name;
        bool playerFirst;
    };
    for (const Case& c : {Case{"the player wins", true}, Case{"an opponent wins", false}}) {
        SCOPED_TRACE(c.name);
        CoreStage s;
        s.core->Warmup(0);
        int won = 0, over = 0;
        s.core->onGameWon.Subscribe([&] { ++won; });
        s.core->onGameOver.Subscribe([&] { ++over; });
        Character* player = s.PlayerCharacter();
        // Outside a race nobody wins.
        s.core->Win(*player);
        EXPECT_TRUE(s.InState(s.core->GS_WARMUP));

        s.core->Go();
        player->walker->InputMove(engine::Vector3(0.f, 1.f, 0.f), 1.f, 5.f);
        s.core->Win(c.playerFirst ? *player : *s.Opponent(1));
        EXPECT_EQ(player->walker->MoveSpeed(), engine::Vector3(0.f));  // whoever won
        EXPECT_TRUE(s.InState(c.playerFirst ? s.core->GS_WON : s.core->GS_GAME_OVER));
        // Later winners are ignored.
        s.core->Win(c.playerFirst ? *s.Opponent(0) : *player);
        EXPECT_TRUE(s.InState(c.playerFirst ? s.core->GS_WON : s.core->GS_GAME_OVER));
        EXPECT_EQ(won, c.playerFirst ? 1 : 0);
        EXPECT_EQ(over, c.playerFirst ? 0 : 1);
        EXPECT_EQ(s.cam->anim->GetBool("IsWin"), c.playerFirst);
    }
}

TEST(CoreRace, AGameOverIsRevivedOncePerWarmup) {
    CoreStage s;
    s.core->Warmup(0);
    int started = 0, revived = 0;
    s.core->onGameStarted.Subscribe([&] { ++started; });
    s.core->onRevive.Subscribe([&] { ++revived; });
    s.core->Go();
    s.core->Win(*s.Opponent(0));
    ASSERT_TRUE(s.InState(s.core->GS_GAME_OVER));
    EXPECT_TRUE(s.core->CanRevive());
    s.core->Revive();
    EXPECT_TRUE(s.InState(s.core->GS_STARTED));
    EXPECT_EQ(revived, 1);
    EXPECT_EQ(started, 1);  // only Go's
    EXPECT_FALSE(s.core->CanRevive());
    EXPECT_TRUE(s.core->ReviveDone());
    s.core->Warmup(0);
    EXPECT_TRUE(s.core->CanRevive());
}

TEST(CoreRace, TouchGoesToThePlayerOnlyWhileTheRaceRuns) {
    CoreStage s;
    EXPECT_EQ(s.core->GetCurrentInputsListener(), nullptr);  // no state yet
    s.core->Warmup(0);
    EXPECT_EQ(s.core->GetCurrentInputsListener(), nullptr);
    s.core->Go();
    EXPECT_EQ(s.core->GetCurrentInputsListener(), static_cast<IInputsListener*>(s.core->CurrentPlayer()));
    s.core->Win(*s.PlayerCharacter());
    EXPECT_EQ(s.core->GetCurrentInputsListener(), nullptr);
    s.core->Go();
    s.core->Win(*s.Opponent(0));
    EXPECT_EQ(s.core->GetCurrentInputsListener(), nullptr);
}

TEST(CoreScore, OnlyThePlayerScoresAndTheWinBonusIsInBeforeTheVictoryIsAnnounced) {
    CoreStage s;
    s.def->score.pointsPerAnchor = 10;
    s.def->score.pointsPerPickup = 5;
    s.def->score.winBonus = 50;
    s.def->score.winBonusPerOpponent = 20;
    s.core->Warmup(2);
    s.core->Go();
    std::vector<PickupLength*> pickups;
    s.core->CurrentSection()->FindAllInDescendants(pickups);
    s.core->WillTakeAnchor(*s.Opponent(0), nullptr, *s.SocketNamed("S1"));
    s.core->PickupTaken(*s.Opponent(0), *pickups[0]);
    EXPECT_EQ(s.score->Score(), 0);
    s.core->WillTakeAnchor(*s.PlayerCharacter(), nullptr, *s.SocketNamed("S0"));
    s.core->PickupTaken(*s.PlayerCharacter(), *pickups[1]);
    EXPECT_EQ(s.score->Score(), 15);
    std::int64_t scoreWhenWon = -1;
    s.core->onGameWon.Subscribe([&] { scoreWhenWon = s.score->Score(); });
    s.core->Win(*s.PlayerCharacter());
    EXPECT_EQ(scoreWhenWon, 15 + 50 + 3 * 20);
    // Collecting without bonus credits the score as coins, from the player.
    engine::Transform* from = nullptr;
    s.core->currenciesController.onWinCurrencies.Subscribe([&](std::int32_t, engine::Transform* t) { from = t; });
    s.core->WinCurrencies();
    EXPECT_EQ(s.core->currenciesController.CurrenciesWon, 125);
    EXPECT_EQ(from, &s.core->CurrentPlayer()->GetTransform());
    s.core->WinCurrenciesRaw(7);
    EXPECT_EQ(s.core->currenciesController.CurrenciesWon, 132);
}

TEST(CoreScore, WithoutARuleNothingIsScoredOrAnnounced) {
    CoreStage s;
    s.core->Warmup(0);
    s.core->Go();
    int announced = 0;
    s.score->onScore.Subscribe([&](std::int32_t, engine::Transform*, ScoreController::ScoreType) { ++announced; });
    s.core->WillTakeAnchor(*s.PlayerCharacter(), nullptr, *s.SocketNamed("A0"));
    s.core->Win(*s.PlayerCharacter());
    EXPECT_EQ(s.score->Score(), 0);
    EXPECT_EQ(announced, 0);
}

TEST(CoreRobustness, AWarmupThatCannotPlaceALevelSaysWhyAndPlacesNothing) {
    struct Case {
        const char* name;
        const char* error;  // part of LastWarmupError
        std::function<void(StageOptions&)> options;
        std::function<void(CoreStage&)> breakIt;
    };
    auto bare = [](const char* name) { return std::make_unique<engine::SceneObject>(name); };
    std::vector<std::unique_ptr<engine::SceneObject>> keep;
    const Case cases[] = {
        {"no start marker", "no start marker",
         [](StageOptions& o) { for (auto& d : o.sections) d.startMarkers = 0; }, nullptr},
        {"no level", "no section", [](StageOptions& o) { o.levels = false; }, nullptr},
        {"no colour for the opponents", "no rope colour besides", [](StageOptions& o) { o.colours = {"green"}; }, nullptr},
        {"player template without Player", "template Opponent has no Player", nullptr,
         [](CoreStage& s) { s.def->player.prefab = s.kit.opponent.get(); }},
        {"opponent template without AI", "template Bare has no AI on its root", nullptr,
         [&](CoreStage& s) {
             keep.push_back(bare("Bare"));
             s.def->ai.prefab = keep.back().get();
         }},
        {"the player's template as the opponents'", "opponent template Player has no AI", nullptr,
         [](CoreStage& s) { s.def->ai.prefab = s.kit.player.get(); }},
        {"opponent's AI without Character", "its AI has no Character (charac)", nullptr,
         [](CoreStage& s) { s.kit.opponent->Find<AI>()->charac = nullptr; }},
        {"player's Player without Character", "its Player has no Character (charac)", nullptr,
         [](CoreStage& s) { s.kit.player->Find<Player>()->charac = nullptr; }},
        {"racer without Walker", "has no Walker", nullptr,
         [](CoreStage& s) { s.kit.opponent->Find<Character>()->walker = nullptr; }},
        {"no cable template", "no cable template (ropePrefab)", nullptr,
         [](CoreStage& s) { s.kit.player->Find<Character>()->ropePrefab = nullptr; }},
        {"a socket of an unknown step", "socket Stray",
         [](StageOptions& o) {
             for (auto& d : o.sections)
                 d.extraChildren.push_back(
                     {{"name", "Stray"}, {"components", Json::array({{{"$type", "NewAnchorTrigger"}, {"eliminationStep", 2}}})}});
         },
         nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        StageOptions o;
        if (c.options) c.options(o);
        CoreStage s(o);
        if (c.breakIt) c.breakIt(s);
        LogCapture log;
        s.core->Warmup(0);
        EXPECT_NE(s.core->LastWarmupError().find(c.error), std::string::npos) << s.core->LastWarmupError();
        EXPECT_GE(log.Count(LogLevel::ERROR), 1);
        EXPECT_TRUE(s.InState(s.core->GS_WARMUP));
        EXPECT_EQ(s.core->CurrentSection(), nullptr);
        EXPECT_EQ(s.core->CurrentPlayer(), nullptr);
        EXPECT_TRUE(s.core->ais.empty());
        s.Frames(1);
        EXPECT_EQ(s.dynamic->ChildCount(), 0u);
        // Starting the empty level anyway harms nothing.
        s.core->Go();
        s.Frames(3);
        EXPECT_EQ(s.core->GetCurrentInputsListener(), nullptr);
    }
}

}  // namespace
}  // namespace coretest
