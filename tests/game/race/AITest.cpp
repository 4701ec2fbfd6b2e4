// The computer opponents' steering: the state cycle and its drawn durations, being held back on
// the first two levels, following a path corner by corner at the right top speed, standing still
// outside a race, the socket or end it seeks, and the pickup it chooses on a small navigation
// mesh with walls. The opponents race on a warmed-up level of CoreStage (no physics world: the
// racers stay where they are put, and the tests move them by hand).
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <string>

#include "../core/CoreStage.h"
#include "Toolkit/RandomGenerator.h"
#include "engine/assets/AnimationCurve.h"
#include "engine/core/Json.h"
#include "engine/nav/NavBuildSettings.h"
#include "engine/nav/NavMesh.h"
#include "game/race/AI.h"
#include "game/race/ColorRopeString.h"
#include "game/race/Door.h"
#include "game/race/NewAnchorTrigger.h"
#include "game/race/OrvLumoRope.h"
#include "game/race/PickupLength.h"
#include "game/race/PickupsUpdater.h"
#include "game/race/RopeColors.h"
#include "support/AllocationCounter.h"

namespace aitest {
namespace {

using coretest::CoreStage;
using coretest::StageOptions;
using engine::Json;
using engine::Vector3;
using sectiontest::SectionDesc;
using State = AI::State;

/// One section: the start part with its ground (x in [-5, 5], z in [-10, 110]), the transition
/// to three (A0..A2 at z 50), the transition to two (B0, B1 at z 90), the win at z 110, no
/// pickup group, and two start markers, the player's (green) and one opponent's (red).
SectionDesc Course(const std::string& start = "start_a", Json extra = Json::array()) {
    SectionDesc d;
    d.name = "Course";
    d.starts = {start};
    d.pickups = {};
    d.startMarkers = 2;
    d.extraChildren = std::move(extra);
    return d;
}

/// A solid box on the walkable layer: ground when flat, a wall when tall.
Json Box(const std::string& name, Vector3 at, Vector3 size) {
    return {{"name", name},
            {"layer", "Ground"},
            {"position", {at.x, at.y, at.z}},
            {"components", Json::array({{{"$type", "BoxCollider"}, {"size", {size.x, size.y, size.z}}}})}};
}

/// A present pickup of `colour` at `at`.
Json Pickup(const std::string& name, Vector3 at, const std::string& colour) {
    const std::string id = "v" + name;
    return {{"name", name},
            {"position", {at.x, at.y, at.z}},
            {"components", Json::array({{{"$type", "PickupLength"}, {"objectToActivate", "#" + id}, {"color", "#" + id}}})},
            {"children", Json::array({{{"name", "Visible"}, {"id", id},
                                       {"components", Json::array({{{"$type", "ColorRopeString"}, {"color", colour}}})}}})}};
}

float Horizontal(const Vector3& a, const Vector3& b) { return std::hypot(a.x - b.x, a.z - b.z); }

/// A gate across the course at z 80: one door leaf, 10 wide. Doors stay out of the navigation
/// mesh, as in the pack, so paths run through it.
Json Gate() {
    return {{"name", "Gate"}, {"layer", "Default"}, {"position", {0.f, 0.f, 80.f}},
            {"components", Json::array({{{"$type", "BoxCollider"}, {"center", {0.f, 1.f, 0.f}}, {"size", {10.f, 2.f, 0.3f}}},
                                        {{"$type", "Door"}}})}};
}

class Opponent : public ::testing::Test {
protected:
    static constexpr float TOP_SPEED = 4.f;
    static constexpr float TOP_SPEED_WITH_CABLE = 6.f;

    // The global generator draws the durations and the sockets: fixed, so every run is the same.
    void SetUp() override { ORV::UvelToolkit::RandomGenerator::SeedClockSource(11); }
    void TearDown() override {
        stage.reset();
        ORV::UvelToolkit::RandomGenerator::UseClockSource();
    }

    /// Warms up `level` on `course` (not started).
    void Build(const SectionDesc& course, std::int64_t level = 2) {
        StageOptions o;
        o.sections = {course};
        stage.reset();  // one scene at a time: its meshes leave the navigation registry with it
        stage = std::make_unique<CoreStage>(o);
        stage->def->player.moveSpeedCurve = engine::AnimationCurve::Constant(1.f);
        stage->def->ai.maxMoveSpeed = TOP_SPEED;
        stage->def->ai.maxMoveSpeedWithCable = TOP_SPEED_WITH_CABLE;
        stage->core->Warmup(level);
        ASSERT_TRUE(stage->core->LastWarmupError().empty()) << stage->core->LastWarmupError();
        ASSERT_EQ(stage->core->ais.size(), 1u);
        ai = stage->OpponentAI(0);
        racer = ai->charac.Get();
        ASSERT_EQ(racer->color, "red");
    }
    /// Reads the AI's template fields from `fields`, as a template would set them.
    void Configure(const Json& fields) {
        std::vector<engine::JsonError> errors;
        EXPECT_TRUE(engine::ReadFields(fields, *ai, "test", errors));
        for (const auto& e : errors) ADD_FAILURE() << e.ToString();
    }
    /// Every state lasts one frame.
    void Quick() {
        Configure({{"stateDurations", Json::array({{{"min", 0}, {"max", 0}}, {{"min", 0}, {"max", 0}}, {{"min", 0}, {"max", 0}}})}});
    }
    void Frames(int n) { stage->Frames(n); }
    double Now() const { return stage->content.scene.GetClock().gameTime; }
    void Put(const Vector3& at) { racer->GetTransform().SetPosition(at); }
    Vector3 Speed() const { return racer->walker->MoveSpeed(); }
    /// Frames while the racer stands (`standing`) or walks, at most 600; the game time then.
    double RunWhile(bool standing) {
        for (int i = 0; i < 600 && (glm::length(Speed()) == 0.f) == standing; ++i) Frames(1);
        return Now();
    }
    /// Frames until the state `s` begins (at most `limit`); false when it never does.
    bool RunUntil(State s, int limit = 30) {
        for (int i = 0; i < limit; ++i) {
            const std::int32_t before = ai->CurrentStateIndex();
            Frames(1);
            if (ai->CurrentState() == s && ai->CurrentStateIndex() != before) return true;
        }
        return false;
    }
    NewAnchorTrigger* Socket(const std::string& name) const { return stage->SocketNamed(name); }
    /// Over `rounds` times the racer starts seeking the end, its path ends at one of `targets`
    /// (as near as the mesh allows) and leads to a pickup or not (`toPickup`); each target is seen.
    void ExpectSeekEndPathsAmong(const std::vector<Vector3>& targets, int rounds, bool toPickup) {
        std::vector<Vector3> seen;
        for (int round = 0; round < rounds; ++round) {
            ASSERT_TRUE(RunUntil(State::SeekEnd));
            ASSERT_FALSE(ai->Path().empty());
            EXPECT_EQ(ai->CurrentPickupTarget() != nullptr, toPickup);
            const Vector3 last = ai->Path().back();
            const auto target = std::find_if(targets.begin(), targets.end(),
                                             [&](const Vector3& t) { return Horizontal(t, last) < 1.f; });
            ASSERT_NE(target, targets.end()) << "ends at " << last.x << ", " << last.z;
            seen.push_back(*target);
        }
        for (const Vector3& t : targets)
            EXPECT_TRUE(std::any_of(seen.begin(), seen.end(), [&](const Vector3& s) { return s == t; }))
                << "never " << t.x << ", " << t.z;
    }
    /// Sockets A0, B0 and B1 of the course moved to `a0`, `b0`, `b1`; the racer at `at`, on a cable
    /// of `cable` from A0.
    void OnCable(const Vector3& a0, const Vector3& b0, const Vector3& b1, float cable, const Vector3& at) {
        Socket("A0")->GetTransform().SetPosition(a0);
        Socket("B0")->GetTransform().SetPosition(b0);
        Socket("B1")->GetTransform().SetPosition(b1);
        racer->currentAnchor = Socket("A0");
        racer->rope = SomeCable();
        racer->maxRopeSize = cable;
        Put(at);
    }
    /// On a cable from A0 at `a0` with B0 at `b0` the only free socket of the next step (B1 taken).
    void OnCableToB0(const Vector3& a0, const Vector3& b0, float cable, const Vector3& at) {
        Socket("A0")->GetTransform().SetPosition(a0);
        Socket("B0")->GetTransform().SetPosition(b0);
        Socket("B1")->currentRope = SomeCable();
        racer->currentAnchor = Socket("A0");
        racer->rope = SomeCable();
        racer->maxRopeSize = cable;
        Put(at);
    }
    /// A cable object to hang in sockets that must count as taken.
    OrvLumoRope* SomeCable() {
        return stage->content.scene.CreateObject("Cable", &stage->content.game->GetTransform())->AddComponent<OrvLumoRope>();
    }

    std::unique_ptr<CoreStage> stage;
    AI* ai = nullptr;
    Character* racer = nullptr;
};

TEST_F(Opponent, TheCycleBeginsWithAPickupThenRewindsThenSeeksTheEndEachForItsDrawnTime) {
    Build(Course());
    Configure({{"stateDurations", Json::array({{{"min", 0.3}, {"max", 0.5}}, {{"min", 0.2}, {"max", 0.2}},
                                               {{"min", 0.1}, {"max", 0.15}}})}});
    stage->core->Go();
    Frames(1);
    // The first frame ends the state of index 0 at once.
    EXPECT_EQ(ai->CurrentState(), State::SeekPickup);
    EXPECT_EQ(ai->CurrentStateIndex(), 1);
    EXPECT_NEAR(ai->TimeToUpdatePath() - Now(), 0.2, 1e-6);

    const State order[] = {State::Rewind, State::SeekEnd, State::SeekPickup, State::Rewind, State::SeekEnd};
    for (State expected : order) {
        const double changeAt = ai->TimeToUpdatePath();
        ASSERT_TRUE(RunUntil(expected)) << static_cast<int>(expected);
        // It changed on the first frame past the end of the previous one.
        EXPECT_GT(Now(), changeAt);
        EXPECT_LE(Now(), changeAt + 0.02 + 1e-9);
        const auto& d = ai->StateDurations()[static_cast<size_t>(expected)];
        const double drawn = ai->TimeToUpdatePath() - Now();
        EXPECT_GE(drawn, d.Min() - 1e-6);
        EXPECT_LE(drawn, d.Max() + 1e-6);
    }
}

TEST_F(Opponent, DurationsAreDrawnBetweenTheirBoundsWithBothEndsIncluded) {
    struct Case {
        float min, max;
    };
    for (const Case& c : {Case{2.f, 2.f}, Case{1.f, 3.f}, Case{0.f, 0.5f}}) {
        SCOPED_TRACE(std::to_string(c.min) + ".." + std::to_string(c.max));
        const AI::Durations d(c.min, c.max);
        float lowest = c.max, highest = c.min;
        for (int i = 0; i < 400; ++i) {
            const float v = d.GetRandomValue();
            ASSERT_GE(v, c.min);
            ASSERT_LE(v, c.max);
            lowest = std::min(lowest, v);
            highest = std::max(highest, v);
        }
        // Spread over the range, not one value.
        EXPECT_LE(lowest, c.min + (c.max - c.min) * 0.1f);
        EXPECT_GE(highest, c.max - (c.max - c.min) * 0.1f);
    }
}

TEST_F(Opponent, OnTheFirstTwoLevelsItStopsSeekingTheEndAtTheSocketCountItMustNotReach) {
    // The course has two elimination steps: held back at 2 + 1 = 3 sockets on levels 0 and 1.
    // Held back, it stands meanwhile: out of the race, it neither wanders for pickups nor walks
    // into the win.
    struct Case {
        std::int64_t level;
        std::int32_t socketsTaken;
        bool seeksTheEnd;
        bool stands;
    };
    const Case cases[] = {{0, 3, false, true}, {1, 3, false, true}, {1, 2, true, false}, {1, 4, true, false},
                          {2, 3, true, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE("level " + std::to_string(c.level) + ", " + std::to_string(c.socketsTaken) + " sockets");
        // A pickup of its colour to walk to.
        Build(Course("start_a", Json::array({Pickup("Near", {2.f, 0.f, 6.f}, "red")})), c.level);
        Quick();
        racer->currentAnchorIdx = c.socketsTaken;
        stage->core->Go();
        std::set<State> seen;
        bool moved = false;
        for (int i = 0; i < 12; ++i) {  // four rounds of the cycle
            Frames(1);
            seen.insert(ai->CurrentState());
            moved = moved || engine::math::Magnitude(Speed()) > 0.f;
        }
        EXPECT_EQ(seen.count(State::SeekEnd) == 1, c.seeksTheEnd);
        EXPECT_EQ(seen.count(State::SeekPickup), 1u);
        EXPECT_EQ(moved, !c.stands);
    }
}

TEST_F(Opponent, ItWalksToTheFirstCornerFartherThanFourTenthsAtTheTopSpeedOfItsCable) {
    Build(Course());
    Put(Vector3(0.f));
    struct Case {
        const char* name;
        std::vector<Vector3> corners;
        Vector3 direction;  // zero: stands still
        std::size_t cornersLeft;
    };
    const Case cases[] = {
        {"no path", {}, Vector3(0.f), 0},
        {"a corner 0.39 away is reached at once", {{0.39f, 0.f, 0.f}}, Vector3(0.f), 0},
        {"past a reached corner to the next", {{0.39f, 0.f, 0.f}, {0.f, 0.f, 5.f}}, {0.f, 0.f, 1.f}, 1},
        {"a corner 0.4 away is walked to", {{0.4f, 0.f, 0.f}, {0.f, 0.f, 5.f}}, {1.f, 0.f, 0.f}, 2},
        {"the height counts", {{0.3f, 0.3f, 0.f}, {0.f, 0.f, 5.f}}, {1.f, 0.f, 0.f}, 2},
        {"only the horizontal offset steers", {{3.f, 2.f, 4.f}}, {0.6f, 0.f, 0.8f}, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        racer->walker->InputMove(Vector3(-1.f, 0.f, 0.f), 1.f, 9.f);  // something to replace
        ai->SetPath(c.corners);
        ai->UpdateDirection();
        EXPECT_EQ(ai->Path().size(), c.cornersLeft);
        const Vector3 expected = c.direction * TOP_SPEED;
        EXPECT_NEAR(Speed().x, expected.x, 1e-5f);
        EXPECT_NEAR(Speed().y, 0.f, 1e-5f);
        EXPECT_NEAR(Speed().z, expected.z, 1e-5f);
    }

    // The faster top speed only with a cable that is in place.
    struct Cable {
        const char* name;
        bool holds, inPlace;
        float speed;
    };
    OrvLumoRope* cable = SomeCable();
    for (const Cable& c : {Cable{"no cable", false, true, TOP_SPEED}, Cable{"a cable being laid", true, false, TOP_SPEED},
                           Cable{"a cable in place", true, true, TOP_SPEED_WITH_CABLE}}) {
        SCOPED_TRACE(c.name);
        racer->rope = c.holds ? cable : nullptr;
        racer->canLoseRope = c.inPlace;
        const Vector3 far[] = {{0.f, 0.f, 5.f}};
        ai->SetPath(far);
        ai->UpdateDirection();
        EXPECT_NEAR(Speed().z, c.speed, 1e-5f);
    }
}

TEST_F(Opponent, OutsideARaceOrOnceEliminatedItIsStoppedEveryFrameAndDoesNothingElse) {
    struct Case {
        const char* name;
        std::function<void(CoreStage&, Character&)> situation;
        bool steers;
    };
    const Case cases[] = {
        {"warming up", [](CoreStage&, Character&) {}, false},
        {"eliminated", [](CoreStage& s, Character& r) { s.core->Go(); r.Die(); }, false},
        {"the player won", [](CoreStage& s, Character&) { s.core->Go(); s.core->Win(*s.PlayerCharacter()); }, false},
        {"the game is over", [](CoreStage& s, Character& r) { s.core->Go(); s.core->Win(r); }, false},
        {"racing", [](CoreStage& s, Character&) { s.core->Go(); }, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Build(Course());
        Put(Vector3(0.f, 0.f, 20.f));
        c.situation(*stage, *racer);
        const Vector3 ahead[] = {{0.f, 0.f, 30.f}};
        ai->SetPath(ahead);
        for (int i = 0; i < 3; ++i) {
            racer->walker->InputMove(Vector3(1.f, 0.f, 0.f), 1.f, 5.f);  // set going from elsewhere
            Frames(1);
            if (c.steers) {
                EXPECT_GT(Speed().z, 0.f);
            } else {
                EXPECT_EQ(Speed(), Vector3(0.f));
                // No state change, no path update, no corner consumed.
                EXPECT_EQ(ai->CurrentStateIndex(), 0);
                EXPECT_EQ(ai->TimeToUpdatePath(), 0.0);
                EXPECT_EQ(ai->Path().size(), 1u);
            }
        }
    }
}

TEST_F(Opponent, ARewindFarFromTheSocketHoldsTheRacerStillUntilFiveSecondsPastItsTime) {
    // The socket A0 is at (0, 0, 50); with a cable of 10 the racer may move on within 2 of it.
    struct Case {
        const char* name;
        float z;
        double lasts;  // seconds in the rewind state
        bool walks;    // during the rewind, along the path left
    };
    const Case cases[] = {{"far from its socket", 55.f, 5.2, false}, {"close to its socket", 51.f, 0.2, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Build(Course());
        Configure({{"stateDurations", Json::array({{{"min", 0}, {"max", 0}}, {{"min", 0}, {"max", 0}}, {{"min", 0.2}, {"max", 0.2}}})}});
        racer->currentAnchor = Socket("A0");
        racer->maxRopeSize = 10.f;
        Put(Vector3(0.f, 0.f, c.z));
        const Vector3 onwards[] = {{0.f, 0.f, 60.f}};
        ai->SetPath(onwards);  // kept by the pickup search, which finds no pickup
        stage->core->Go();
        ASSERT_TRUE(RunUntil(State::Rewind));
        const double began = Now();
        bool walked = false;
        while (ai->CurrentState() == State::Rewind && Now() < began + 10.0) {
            Frames(1);
            if (ai->CurrentState() == State::Rewind) walked = walked || Speed() != Vector3(0.f);
        }
        EXPECT_NEAR(Now() - began, c.lasts, 0.03);
        EXPECT_EQ(walked, c.walks);
    }
}

TEST_F(Opponent, SeekingTheEndItHeadsForAFreeSocketOfTheNextStepElseForTheEnd) {
    const Vector3 b0(-3.f, 0.f, 90.f), b1(3.f, 0.f, 90.f), a(0.f, 0.f, 50.f), end(0.f, 0.f, 110.f);
    struct Case {
        const char* name;
        const char* holds;  // the socket held, or null
        std::vector<const char*> taken;
        std::vector<Vector3> targets;  // where the path may end (as near as the mesh allows); each is seen
        std::int32_t socketsTaken = 0;
        std::int32_t lastStep = -1;    // step of the last socket taken
    };
    const Case cases[] = {
        {"both sockets of the next step free", "A0", {}, {b0, b1}},
        {"one socket of the next step free", "A0", {"B0"}, {b1}},
        {"every socket of the next step taken", "A0", {"B0", "B1"}, {end}},
        {"on the last step", "B0", {}, {end}},
        {"on a start socket: the first step", "S0", {}, {a}},
        {"holding no socket", nullptr, {}, {end}},
        // Its cable went into a door socket: the step after the last socket it took.
        {"its cable in a door socket, taken from a start socket", nullptr, {}, {a}, 1, -1},
        {"its cable in a door socket, taken from a socket of the first step", nullptr, {}, {b0, b1}, 2, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Build(Course());
        Quick();
        Socket("B0")->GetTransform().SetPosition(b0);
        Socket("B1")->GetTransform().SetPosition(b1);
        OrvLumoRope* cable = SomeCable();
        for (const char* name : c.taken) Socket(name)->currentRope = cable;
        racer->currentAnchor = c.holds ? Socket(c.holds) : nullptr;
        racer->currentAnchorIdx = c.socketsTaken;
        racer->lastAnchorStep = c.lastStep;
        racer->maxRopeSize = 1000.f;  // never held by the rewind
        Put(Vector3(0.f, 0.f, 70.f));
        stage->core->Go();
        ExpectSeekEndPathsAmong(c.targets, 16, false);
    }
}

TEST_F(Opponent, WhenItsSocketGetsACableItChoosesAgainAtOnce) {
    const Vector3 b0(-3.f, 0.f, 90.f), b1(3.f, 0.f, 90.f), end(0.f, 0.f, 110.f);
    struct Case {
        const char* name;
        bool takesItItself;         // the racer plugs in (it now holds the socket), else a rival
        bool otherAlsoTaken;        // the step's other socket carries a cable too
        std::optional<Vector3> to;  // where the new path ends; empty: the other socket of the step
        std::int64_t level = 2;
        bool stands = false;  // no path left
    };
    const Case cases[] = {
        {"a rival takes it: the other socket of the step", false, false, std::nullopt},
        {"a rival takes the last free one: the end", false, true, end},
        {"it takes it itself: on to what follows the last step", true, false, end},
        {"held back, it takes its last socket itself: it stays there", true, false, end, 0, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Build(Course(), c.level);
        // Seeking the end for long, so that only a lost socket changes the path.
        Configure({{"stateDurations", Json::array({{{"min", 30}, {"max", 30}}, {{"min", 0}, {"max", 0}}, {{"min", 0}, {"max", 0}}})}});
        Socket("B0")->GetTransform().SetPosition(b0);
        Socket("B1")->GetTransform().SetPosition(b1);
        racer->currentAnchor = Socket("A0");
        racer->maxRopeSize = 1000.f;
        Put(Vector3(0.f, 0.f, 70.f));
        stage->core->Go();
        ASSERT_TRUE(RunUntil(State::SeekEnd));
        NewAnchorTrigger* target = ai->CurrentSocketTarget();
        ASSERT_TRUE(target == Socket("B0") || target == Socket("B1"));
        NewAnchorTrigger* other = target == Socket("B0") ? Socket("B1") : Socket("B0");
        ASSERT_LT(Horizontal(ai->Path().back(), target->GetTransform().Position()), 1.f);
        const double stateEnds = ai->TimeToUpdatePath();

        OrvLumoRope* cable = SomeCable();
        target->currentRope = cable;
        if (c.otherAlsoTaken) other->currentRope = cable;
        if (c.takesItItself) {
            racer->currentAnchor = target;
            racer->currentAnchorIdx = ai->EndIdxNotToBeReached();  // on level 0: its count (3) reached
        }
        Frames(1);
        EXPECT_EQ(ai->CurrentState(), State::SeekEnd);
        EXPECT_EQ(ai->TimeToUpdatePath(), stateEnds);  // the same state goes on
        if (c.stands) {
            EXPECT_TRUE(ai->Path().empty());
            continue;
        }
        const Vector3 to = c.to ? *c.to : other->GetTransform().Position();
        ASSERT_FALSE(ai->Path().empty());
        EXPECT_LT(Horizontal(ai->Path().back(), to), 1.f) << "ends at " << ai->Path().back().x << ", " << ai->Path().back().z;
        EXPECT_EQ(ai->CurrentSocketTarget(), c.to ? nullptr : other);
    }
}

TEST_F(Opponent, WithACableItHeadsOnlyForWhatTheCableReachesElseForAPickupOnTheWay) {
    // Held socket A0 at z 50; B0 is 40 away along the course, B1 50, the end 60.
    const Vector3 a0(0.f, 0.f, 50.f), b0(0.f, 0.f, 90.f), b1(4.f, 0.f, 99.8f), end(0.f, 0.f, 110.f);
    const Vector3 near(2.f, 0.f, 66.f), ahead(-2.f, 0.f, 76.f), far(0.f, 0.f, 88.f);
    struct Case {
        const char* name;
        const char* holds;
        float cable;                     // the racer's maxRopeSize
        std::vector<const char*> taken;  // sockets carrying a cable
        Json pickups;
        std::vector<Vector3> targets;  // where the path may end; each is seen
        bool toPickup;                 // the path leads to a pickup (the socket stays the goal)
    };
    const Json none = Json::array();
    const Case cases[] = {
        {"a long cable: either socket of the next step", "A0", 70.f, {}, none, {b0, b1}, false},
        {"the cable reaches only the nearer socket", "A0", 45.f, {}, none, {b0}, false},
        {"neither in reach: the pickup of its colour nearest the goal within reach", "A0", 30.f, {},
         Json::array({Pickup("Near", near, "red"), Pickup("Ahead", ahead, "red"), Pickup("Far", far, "red"),
                      Pickup("Blue", b0 - Vector3(0.f, 0.f, 3.f), "blue")}),
         {ahead}, true},
        // It stands in it (it came back there just after the racer took one): only entering takes it.
        {"neither in reach and its pickup under its feet: out of it and in again", "A0", 30.f, {},
         Json::array({Pickup("Underfoot", a0 + Vector3(0.f, 0.f, 1.5f), "red")}), {a0 + Vector3(0.f, 0.f, 1.5f)}, true},
        {"neither in reach and no pickup of its colour within reach: the nearer socket", "A0", 30.f, {},
         Json::array({Pickup("Far", far, "red"), Pickup("Blue", near, "blue")}), {b0}, false},
        {"the end out of reach past the last step: a pickup first", "B0", 10.f, {},
         Json::array({Pickup("Near", b0 + Vector3(0.f, 0.f, 6.f), "red")}), {b0 + Vector3(0.f, 0.f, 6.f)}, true},
        {"every socket of the next step taken: the end, whatever the cable", "A0", 30.f, {"B0", "B1"}, none, {end}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Build(Course("start_a", c.pickups));
        Quick();
        Socket("A0")->GetTransform().SetPosition(a0);
        Socket("B0")->GetTransform().SetPosition(b0);
        Socket("B1")->GetTransform().SetPosition(b1);
        OrvLumoRope* cable = SomeCable();
        for (const char* name : c.taken) Socket(name)->currentRope = cable;
        racer->currentAnchor = Socket(c.holds);
        racer->rope = SomeCable();
        racer->maxRopeSize = c.cable;
        // Near its socket: the rewind never holds it.
        Put(Socket(c.holds)->GetTransform().Position() + Vector3(0.f, 0.f, 1.5f));
        stage->core->Go();
        ExpectSeekEndPathsAmong(c.targets, 12, c.toPickup);
    }
}

TEST_F(Opponent, OnACableItTakesThePickupsOnTheWayAndTopsUpNearbyACableThatReachesOnlyJust) {
    // Held socket A0 at z 50, the racer at z 60; B0 is 40 away along the course, B1 about 50.
    const Vector3 a0(0.f, 0.f, 50.f), b0(0.f, 0.f, 90.f), b1(4.f, 0.f, 99.8f), at(0.f, 0.f, 60.f);
    const Vector3 onTheWay(0.5f, 0.f, 70.f), nearBehind(1.f, 0.f, 55.f), farBehind(-1.f, 0.f, 47.f);
    struct Case {
        const char* name;
        float cable;  // the racer's maxRopeSize
        Json pickups;
        std::vector<Vector3> targets;  // where the path may end; each is seen
        bool toPickup;
    };
    const Case cases[] = {
        {"a long cable: the pickup on the way first", 70.f, Json::array({Pickup("OnTheWay", onTheWay, "red")}), {onTheWay},
         true},
        {"a long cable: none back for the one behind", 70.f, Json::array({Pickup("Behind", nearBehind, "red")}), {b0, b1},
         false},
        {"a cable that reaches only just: topped up at the one just behind", 40.f,
         Json::array({Pickup("Behind", nearBehind, "red")}), {nearBehind}, true},
        {"a cable that reaches only just: not the whole way back", 40.f, Json::array({Pickup("Far", farBehind, "red")}),
         {b0}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Build(Course("start_a", c.pickups));
        Quick();
        Configure({{"percentageOfRewindDistanceBeforeMoving", 1.f}});  // no rewind holds it, 10 from its socket
        OnCable(a0, b0, b1, c.cable, at);
        stage->core->Go();
        ExpectSeekEndPathsAmong(c.targets, 12, c.toPickup);
    }
}

TEST_F(Opponent, ShortOfItsSocketItWaitsForItsColourToComeBackNearbyRatherThanWalkFarBack) {
    // Held socket A0 at z 50, the racer at z 60, its cable short of B0 (40 away). A pickup group
    // at z 58 has just had the racer's pickup taken (it comes back there after its cool-down);
    // another pickup of its colour lies 20 back.
    const Vector3 a0(0.f, 0.f, 50.f), b0(0.f, 0.f, 90.f), at(0.f, 0.f, 60.f), far(-1.f, 0.f, 40.f);
    for (const bool comingBack : {true, false}) {
        SCOPED_TRACE(comingBack ? "its colour comes back in the group" : "nothing comes back");
        Json group = {{"name", "Group"},
                      {"position", {0.f, 0.f, 58.f}},
                      {"components", Json::array({{{"$type", "PickupsUpdater"}}})},
                      {"children", Json::array({Pickup("InGroup", {0.f, 0.f, 58.f}, "red")})}};
        Build(Course("start_a", Json::array({group, Pickup("Far", far, "red")})));
        Quick();
        Configure({{"percentageOfRewindDistanceBeforeMoving", 1.f}});
        OnCable(a0, b0, Vector3(4.f, 0.f, 99.8f), 30.f, at);
        Socket("B1")->currentRope = SomeCable();
        std::vector<PickupsUpdater*> groups;
        stage->core->CurrentSection()->FindAllInDescendants(groups);
        ASSERT_EQ(groups.size(), 1u);
        groups[0]->Init(1);
        groups[0]->SpawnColors(*RopeColors::GetDef(stage->def, "red"));
        PickupLength* inGroup = groups[0]->PickupAt(0);
        ASSERT_TRUE(inGroup->CanBeTaken());
        if (comingBack) inGroup->WasTaken(100.f);  // back long after this test
        else inGroup->Activate(false);            // gone, and nothing to bring it back
        stage->core->Go();
        ASSERT_TRUE(RunUntil(State::SeekEnd));
        if (comingBack) {
            EXPECT_TRUE(ai->Path().empty());  // stands by the group
            EXPECT_EQ(ai->CurrentPickupTarget(), nullptr);
        } else {
            ASSERT_NE(ai->CurrentPickupTarget(), nullptr);
            EXPECT_EQ(ai->CurrentPickupTarget()->Name(), "Far");
        }
    }
}

TEST_F(Opponent, OnACableItSeeksThePickupsAheadWithinReachBeforeAnyBehind) {
    // Held socket A0 at z 50, the racer at z 60; the nearest socket of the next step, B0, is 40
    // away along the course. "Behind" is the nearest pickup but lies back towards A0.
    const Vector3 a0(0.f, 0.f, 50.f), b0(0.f, 0.f, 90.f), b1(4.f, 0.f, 99.8f), at(0.f, 0.f, 60.f);
    const Vector3 behind(1.f, 0.f, 55.f), ahead(-2.f, 0.f, 70.f), beyond(2.f, 0.f, 86.f);
    const Vector3 before[] = {{3.f, 0.f, 64.f}, {3.f, 0.f, 80.f}};  // the way it was on
    struct Case {
        const char* name;
        float cable;  // the racer's maxRopeSize
        Json pickups;
        std::optional<Vector3> chosen;  // none: the way it was on stays
    };
    const Case cases[] = {
        {"a short cable: the one ahead, though farther", 30.f,
         Json::array({Pickup("Behind", behind, "red"), Pickup("Ahead", ahead, "red")}), ahead},
        {"a short cable and none ahead: back for the one behind", 30.f, Json::array({Pickup("Behind", behind, "red")}),
         behind},
        {"a short cable, the one ahead beyond its reach: back for the one behind", 30.f,
         Json::array({Pickup("Behind", behind, "red"), Pickup("Beyond", beyond, "red")}), behind},
        {"a cable that reaches the socket and none ahead: no detour", 45.f, Json::array({Pickup("Behind", behind, "red")}),
         std::nullopt},
        {"a cable that reaches the socket still takes one on the way", 45.f,
         Json::array({Pickup("Behind", behind, "red"), Pickup("Ahead", ahead, "red")}), ahead},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Build(Course("start_a", c.pickups));
        Configure({{"stateDurations", Json::array({{{"min", 0}, {"max", 0}}, {{"min", 10}, {"max", 10}}, {{"min", 0}, {"max", 0}}})}});
        OnCable(a0, b0, b1, c.cable, at);
        ai->SetPath(before);
        stage->core->Go();
        Frames(1);
        ASSERT_EQ(ai->CurrentState(), State::SeekPickup);
        ASSERT_FALSE(ai->Path().empty());
        if (c.chosen) {
            ASSERT_NE(ai->CurrentPickupTarget(), nullptr);
            EXPECT_LT(Horizontal(ai->CurrentPickupTarget()->GetTransform().Position(), *c.chosen), 0.1f);
            EXPECT_LT(Horizontal(ai->Path().back(), *c.chosen), 1.f);
        } else {
            EXPECT_EQ(ai->CurrentPickupTarget(), nullptr);
            EXPECT_EQ(ai->Path().back(), before[1]);
        }
    }
}

TEST_F(Opponent, HeldAtTheTautEndItPlansWithTheCableItFoundThereThenWindsIn) {
    // Nothing moves the racer here: walking to B0 it never closes in, as at the end of a cable
    // wrapped round a wall. It then counts on the cable it has out, and goes for the pickup
    // within that; held once more, it stands while the cable winds in, then chooses again.
    const Vector3 a0(0.f, 0.f, 50.f), b0(0.f, 0.f, 90.f), pickup(2.f, 0.f, 56.f);
    Build(Course("start_a", Json::array({Pickup("Near", pickup, "red")})));
    Configure({{"stateDurations", Json::array({{{"min", 30}, {"max", 30}}, {{"min", 0}, {"max", 0}}, {{"min", 0}, {"max", 0}}})}});
    OnCableToB0(a0, b0, 60.f, Vector3(0.f, 0.f, 60.f));
    stage->core->Go();
    ASSERT_TRUE(RunUntil(State::SeekEnd));
    ASSERT_EQ(ai->CurrentPickupTarget(), nullptr);
    ASSERT_LT(Horizontal(ai->Path().back(), b0), 1.f);
    const double start = Now();
    while (Now() < start + 1.5 * AI::HELD_CHECK_INTERVAL) Frames(1);
    EXPECT_EQ(ai->CurrentSocketTarget(), Socket("B0"));
    ASSERT_NE(ai->CurrentPickupTarget(), nullptr);
    EXPECT_LT(Horizontal(ai->Path().back(), pickup), 1.f);

    // A longer cable (it took a pickup) is a cable not yet found short: B0 again.
    racer->maxRopeSize = 63.f;
    ai->CurrentPickupTarget()->Activate(false);
    Frames(1);
    EXPECT_EQ(ai->CurrentPickupTarget(), nullptr);
    EXPECT_LT(Horizontal(ai->Path().back(), b0), 1.f);
    EXPECT_GT(glm::length(Speed()), 0.f);

    // Held again without closing in: it stands while the cable winds in, then walks on.
    const double replanned = Now();
    const double stood = RunWhile(false);
    const double walked = RunWhile(true);
    const double frame = 1.0 / 30.0;  // a frame or so either way
    EXPECT_NEAR(stood - replanned, AI::HELD_CHECK_INTERVAL, 2 * frame);
    EXPECT_NEAR(walked - stood, AI::WIND_IN_TIME, 2 * frame);
    EXPECT_LT(Horizontal(ai->Path().back(), b0), 1.f);
}

TEST_F(Opponent, HeldAFewStepsShortItFirstWindsTheCableInAndTriesAgain) {
    // As above, but held 4 short of B0: the cable may only lie in a zigzag. It stands while the
    // cable winds in and walks for B0 again; held again there, it goes for the pickup.
    const Vector3 a0(0.f, 0.f, 50.f), b0(0.f, 0.f, 90.f), pickup(2.f, 0.f, 80.f);
    Build(Course("start_a", Json::array({Pickup("Near", pickup, "red")})));
    Configure({{"stateDurations", Json::array({{{"min", 30}, {"max", 30}}, {{"min", 0}, {"max", 0}}, {{"min", 0}, {"max", 0}}})},
               {"percentageOfRewindDistanceBeforeMoving", 1.f}});  // 36 from its socket: no rewind holds it
    OnCableToB0(a0, b0, 60.f, b0 - Vector3(0.f, 0.f, 4.f));
    stage->core->Go();
    ASSERT_TRUE(RunUntil(State::SeekEnd));
    ASSERT_LT(Horizontal(ai->Path().back(), b0), 1.f);
    Frames(1);
    ASSERT_GT(glm::length(Speed()), 0.f);
    const double start = Now();
    const double stood = RunWhile(false);
    const double walked = RunWhile(true);
    const double frame = 1.0 / 30.0;
    EXPECT_NEAR(stood - start, AI::HELD_CHECK_INTERVAL, 2 * frame);
    EXPECT_NEAR(walked - stood, AI::WIND_IN_TIME, 2 * frame);
    EXPECT_EQ(ai->CurrentPickupTarget(), nullptr);
    EXPECT_LT(Horizontal(ai->Path().back(), b0), 1.f);

    const double again = Now();
    while (Now() < again + 1.5 * AI::HELD_CHECK_INTERVAL) Frames(1);
    ASSERT_NE(ai->CurrentPickupTarget(), nullptr);
    EXPECT_LT(Horizontal(ai->Path().back(), pickup), 1.f);
}

TEST_F(Opponent, WithoutACableBeforeAClosedGateItFetchesOneOnItsSideOfTheGate) {
    // A gate across the course at z 80, between the sockets of the first step (A0 at x -3, A1 at
    // x 3, z 50) and the end; the racer stands at z 70 with no cable. Doors stay out of the
    // navigation mesh, as in the pack, so the path to the end runs through the gate.
    const Json gate = Json::array({Gate()});
    const Vector3 a0(-3.f, 0.f, 50.f), a1(3.f, 0.f, 50.f), end(0.f, 0.f, 110.f);
    struct Case {
        const char* name;
        bool open;
        std::vector<const char*> taken;  // free of cable otherwise; A2 is never free
        std::optional<Vector3> to;
        const char* socket;  // the socket aimed at, or null
    };
    const Case cases[] = {
        {"the gate is open: the end", true, {}, end, nullptr},
        {"the gate is shut: the nearest free socket", false, {}, a1, "A1"},
        {"the gate is shut and the nearest is taken: the other", false, {"A1"}, a0, "A0"},
        {"the gate is shut and no socket is free: the end, to wait there", false, {"A0", "A1"}, end, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Build(Course("start_a", gate));
        Configure({{"stateDurations", Json::array({{{"min", 30}, {"max", 30}}, {{"min", 0}, {"max", 0}}, {{"min", 0}, {"max", 0}}})}});
        Door* door = stage->content.scene.Find<Door>();
        ASSERT_NE(door, nullptr);
        door->SetOpen(c.open);
        OrvLumoRope* cable = SomeCable();
        // Only the first step's sockets can be taken (they have a colour); the rest stay out.
        for (const char* name : {"A0", "A1"}) {
            NewAnchorTrigger* s = Socket(name);
            auto* piece = s->GetSceneObject().AddComponent<ColorRopeString>();
            piece->color = "white";
            s->color = piece;
        }
        Socket("A0")->GetTransform().SetPosition(a0);
        Socket("A1")->GetTransform().SetPosition(a1);
        Socket("A2")->currentRope = cable;
        for (const char* name : c.taken) Socket(name)->currentRope = cable;
        Put(Vector3(1.f, 0.f, 70.f));
        stage->core->Go();
        ASSERT_TRUE(RunUntil(State::SeekEnd));
        ASSERT_FALSE(ai->Path().empty());
        EXPECT_LT(Horizontal(ai->Path().back(), *c.to), 1.f) << "ends at " << ai->Path().back().x << ", " << ai->Path().back().z;
        EXPECT_EQ(ai->CurrentSocketTarget(), c.socket ? Socket(c.socket) : nullptr);
    }
}

TEST_F(Opponent, WithoutACableItSeeksNoPickupThroughAGateOpenOrShut) {
    // The racer stands at z 84, past a gate at z 80, its cable in the gate's socket; the nearest
    // pickup of its colour lies back through the gate, another farther on this side.
    const Vector3 behind(1.f, 0.f, 77.f), ahead(-2.f, 0.f, 92.f);
    struct Case {
        const char* name;
        bool gate;
        bool open;
        const char* target;
    };
    const Case cases[] = {
        {"no gate: the nearest", false, false, "Behind"},
        {"an open gate: none through it", true, true, "Ahead"},
        {"a shut gate: none through it", true, false, "Ahead"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Json parts = Json::array({Pickup("Behind", behind, "red"), Pickup("Ahead", ahead, "red")});
        if (c.gate) parts.push_back(Gate());
        Build(Course("start_a", parts));
        Configure({{"stateDurations", Json::array({{{"min", 0}, {"max", 0}}, {{"min", 30}, {"max", 30}}, {{"min", 0}, {"max", 0}}})}});
        if (c.gate) stage->content.scene.Find<Door>()->SetOpen(c.open);
        racer->currentAnchorIdx = 1;
        Put(Vector3(0.f, 0.f, 84.f));
        stage->core->Go();
        ASSERT_TRUE(RunUntil(State::SeekPickup));
        ASSERT_NE(ai->CurrentPickupTarget(), nullptr);
        EXPECT_EQ(ai->CurrentPickupTarget()->Name(), c.target);
    }
}

TEST_F(Opponent, AGateThatShutsOnTheWayToTheEndSendsItForACable) {
    const Json gate = Json::array({Gate()});
    Build(Course("start_a", gate));
    Configure({{"stateDurations", Json::array({{{"min", 30}, {"max", 30}}, {{"min", 0}, {"max", 0}}, {{"min", 0}, {"max", 0}}})}});
    Door* door = stage->content.scene.Find<Door>();
    ASSERT_NE(door, nullptr);
    door->SetOpen(true);
    NewAnchorTrigger* a0 = Socket("A0");
    auto* piece = a0->GetSceneObject().AddComponent<ColorRopeString>();
    piece->color = "white";
    a0->color = piece;
    Put(Vector3(0.f, 0.f, 70.f));
    stage->core->Go();
    ASSERT_TRUE(RunUntil(State::SeekEnd));
    ASSERT_EQ(ai->CurrentSocketTarget(), nullptr);  // the end, through the open gate
    door->SetOpen(false);
    Frames(static_cast<int>(AI::DOOR_CHECK_INTERVAL * 60.f) + 2);
    EXPECT_EQ(ai->CurrentSocketTarget(), a0);
    EXPECT_LT(Horizontal(ai->Path().back(), a0->GetTransform().Position()), 1.f);
}

// ---- choosing a pickup ----------------------------------------------------------------------

// A floor around the opponent at O = (0, 0, 30), walls two units high and four red pickups at
// straight-line distances 1 to 4 from it:
//   P1 (1, 30)   shut in a ring of walls: its path is partial (and the shortest);
//   P2 (-2, 30)  behind a wall along z at x = -1: a detour of about 8.4;
//   P3 (0, 27)   behind a wall along x at z = 28.5: a detour of about 6;
//   P4 (0, 34)   in the open, 4 away: the shortest complete path, but the fourth nearest.
// A blue pickup right next to O belongs to another racer. The mesh is built fine enough for the
// walls' gaps (cells of 0.1, agent radius 0.1).
class PickupChoice : public Opponent {
protected:
    const Vector3 O{0.f, 0.f, 30.f};

    void SetUp() override {
        Opponent::SetUp();
        saved.agents = engine::NavSettings::Project().agents;
        engine::NavSettings fine;
        fine.agents.assign(1, engine::NavBuildSettings{});
        engine::NavBuildSettings& a = fine.agents[0];
        a.cellSize = 0.1f;
        a.cellHeight = 0.05f;
        a.agentRadius = 0.1f;
        a.minRegionArea = 0.f;
        a.mergeRegionArea = 0.f;
        a.maxEdgeError = 0.1f;
        engine::NavSettings::SetProject(fine);

        Json extra = Json::array({
            Box("Floor", {0.f, -0.1f, 30.f}, {12.f, 0.2f, 12.f}),
            Box("RingW", {0.55f, 1.f, 30.f}, {0.1f, 2.f, 1.1f}), Box("RingE", {1.45f, 1.f, 30.f}, {0.1f, 2.f, 1.1f}),
            Box("RingS", {1.f, 1.f, 29.55f}, {1.f, 2.f, 0.1f}), Box("RingN", {1.f, 1.f, 30.45f}, {1.f, 2.f, 0.1f}),
            Box("WallB", {-1.f, 1.f, 30.f}, {0.1f, 2.f, 8.f}),
            Box("WallC", {0.7f, 1.f, 28.5f}, {3.6f, 2.f, 0.1f}),
            Pickup("P1", {1.f, 0.f, 30.f}, "red"), Pickup("P2", {-2.f, 0.f, 30.f}, "red"),
            Pickup("P3", {0.f, 0.f, 27.f}, "red"), Pickup("P4", {0.f, 0.f, 34.f}, "red"),
            Pickup("Other", {0.f, 0.f, 30.5f}, "blue"),
        });
        Build(Course("start_b", extra));
        Put(O);
        // Seeking a pickup for long after the first frame.
        Configure({{"stateDurations", Json::array({{{"min", 0}, {"max", 0}}, {{"min", 10}, {"max", 10}}, {{"min", 0}, {"max", 0}}})}});
    }
    void TearDown() override {
        Opponent::TearDown();
        engine::NavSettings::SetProject(saved);
    }

    PickupLength* Named(const std::string& name) const {
        for (const auto& p : stage->core->CurrentSection()->pickups)
            if (p->Name() == name) return p.Get();
        return nullptr;
    }
    /// The walking length from O to `name`'s pickup, when its path is complete.
    std::optional<float> Walk(const std::string& name) {
        engine::NavMeshPath path;
        engine::NavMesh::CalculatePath(O, Named(name)->GetTransform().Position(), engine::NAV_ALL_AREAS, path);
        if (path.Status() != engine::NavMeshPathStatus::COMPLETE) return std::nullopt;
        return engine::math::Distance(O, path.Corners().front()) + path.Length();
    }

    engine::NavSettings saved;
};

TEST_F(PickupChoice, OfTheThreeNearestItTakesTheShortestCompletePath) {
    // The course is what the banner says.
    ASSERT_FALSE(Walk("P1").has_value());
    ASSERT_TRUE(Walk("P2") && Walk("P3") && Walk("P4"));
    EXPECT_LT(*Walk("P4"), *Walk("P3"));
    EXPECT_LT(*Walk("P3"), *Walk("P2"));
    EXPECT_GT(*Walk("P3"), 4.5f);  // a real detour

    stage->core->Go();
    Frames(1);
    ASSERT_EQ(ai->CurrentState(), State::SeekPickup);
    EXPECT_EQ(ai->CurrentPickupTarget(), Named("P3"));
    ASSERT_FALSE(ai->Path().empty());
    EXPECT_LT(Horizontal(ai->Path().back(), Named("P3")->GetTransform().Position()), 0.2f);

    // Someone takes it: the path is recomputed in the same state, and P4 is now one of the
    // three nearest.
    const double stateEnds = ai->TimeToUpdatePath();
    Named("P3")->WasTaken(100.f);
    Frames(1);
    EXPECT_EQ(ai->TimeToUpdatePath(), stateEnds);
    EXPECT_EQ(ai->CurrentPickupTarget(), Named("P4"));
    EXPECT_LT(Horizontal(ai->Path().back(), Named("P4")->GetTransform().Position()), 0.2f);
}

TEST_F(PickupChoice, WithoutACompletePathToAnyOfTheNearestThePathAndTargetStay) {
    // Only P1 (shut in) is left of its colour: nothing reachable.
    for (const char* name : {"P2", "P3", "P4"}) Named(name)->WasTaken(100.f);
    const Vector3 before[] = {{0.f, 0.f, 31.f}, {2.f, 0.f, 33.f}};
    ai->SetPath(before);
    stage->core->Go();
    Frames(1);
    ASSERT_EQ(ai->CurrentState(), State::SeekPickup);
    EXPECT_EQ(ai->CurrentPickupTarget(), nullptr);
    ASSERT_EQ(ai->Path().size(), 2u);
    EXPECT_EQ(ai->Path()[1], before[1]);
}

TEST_F(PickupChoice, FollowingAndRecomputingPathsAllocatesNothingOnceTheBuffersHaveGrown) {
    Quick();  // a path update every frame
    stage->core->Go();
    Frames(30);  // every state and path update at least once: the scratch lists have grown
    tr::AllocationCounter count;
    for (int i = 0; i < 30; ++i) {
        ai->UpdateDirection();
        Frames(1);
    }
    EXPECT_EQ(count.Count(), 0);
}

}  // namespace
}  // namespace aitest
