// The racer's Character on a real physics world and rope solver: taking sockets by contact and
// laying a cable from them, steering the cable's length and thickness, pickups by colour, door
// sockets and the win socket, dropping the cable on release (also while it is being laid), skins
// and elimination. No core controller here: the racers are initialised without one.
#include <gtest/gtest.h>

#include "CableFixture.h"
#include "RacerKit.h"
#include "Toolkit/Vibration/VibrationManager.h"
#include "engine/assets/AnimationCurve.h"
#include "engine/assets/AssetDatabase.h"
#include "engine/physics/SphereCollider.h"
#include "game/race/MoveToPosition.h"
#include "game/race/PickupLength.h"
#include "game/race/Player.h"
#include "game/race/RotationTowards.h"

namespace cabletest {
namespace {

using racertest::RacerKit;
using VibrationManager = ORV::UvelToolkit::Vibration::VibrationManager;

class Racing : public CableScene {
protected:
    void SetUp() override {
        CableScene::SetUp();
        def.player.moveSpeedCurve = engine::AnimationCurve::Constant(1.f);
        VibrationManager::ResetState();
        VibrationManager::LogEnabled = false;
    }
    void TearDown() override {
        VibrationManager::ResetState();
        CableScene::TearDown();
    }

    /// A racer of `colour` at `at`, initialised without a core controller.
    Character* Racer(const std::string& colour, const Vector3& at, bool isPlayer = false) {
        Character* c = RacerKit::Place(isPlayer ? *kit.player : *kit.racer, &level->GetTransform(), at);
        c->Init(nullptr, colour, isPlayer);
        return c;
    }
    /// Teleports the racer (the physics picks it up at the next physics step).
    static void MoveRacer(Character& c, const Vector3& to) { c.GetTransform().SetPosition(to); }

    /// A pickup of `colour` at `at`, present.
    PickupLength* Pickup(const Vector3& at, const std::string& colour) {
        const engine::Json file = {
            {"$type", "Template"},
            {"root",
             {{"name", "Pickup"},
              {"components", engine::Json::array({{{"$type", "SphereCollider"}, {"isTrigger", true}, {"radius", 0.5f}},
                                                  {{"$type", "PickupLength"}, {"objectToActivate", "#vis"}, {"color", "#vis"}}})},
              {"children", engine::Json::array({{{"name", "Visible"}, {"id", "vis"},
                                                 {"components", engine::Json::array({{{"$type", "ColorRopeString"},
                                                                                      {"color", colour}}})}}})}}}};
        std::vector<engine::AssetProblem> problems;
        pickupTemplates.push_back(database.ParseTemplate(file.dump(), "templates/pickup.json", problems));
        EXPECT_TRUE(problems.empty());
        engine::SceneObject* copy = engine::Instantiate(*pickupTemplates.back(), at, engine::math::Identity(), &level->GetTransform());
        return copy->Find<PickupLength>();
    }

    RacerKit kit{{"green", "red"}};
    engine::AssetDatabase database{"no-such-folder"};
    std::vector<std::unique_ptr<engine::SceneObject>> pickupTemplates;
};

TEST_F(Racing, TakingAFreeSocketLaysACableFromItInTheRacersColour) {
    NewAnchorTrigger* socket = Socket("Socket", {0.f, 0.f, 0.f}, 0, "green");
    Character* racer = Racer("red", {0.f, 0.f, 0.f});
    Frames(1);
    EXPECT_EQ(racer->currentAnchor.Get(), socket);
    EXPECT_EQ(racer->currentAnchorIdx, 1);
    EXPECT_FLOAT_EQ(racer->maxRopeSize, 10.5f);  // lengthNewAnchor + modifierRopeLength
    EXPECT_EQ(socket->color->color, "red");
    EXPECT_FALSE(socket->shouldRetract);
    OrvLumoRope* cable = racer->rope.Get();
    ASSERT_NE(cable, nullptr);
    EXPECT_EQ(socket->currentRope.Get(), cable);
    EXPECT_EQ(&cable->GetTransform().Parent()->GetSceneObject(), &racer->lumoSolver->GetSceneObject());
    // Laid at the end of that frame: in the racer's colour, pinned racer to socket, 2 units long.
    EXPECT_TRUE(racer->canLoseRope);
    EXPECT_EQ(cable->color, "red");
    const std::vector<PinView> pins = ActivePins(*cable);
    ASSERT_EQ(pins.size(), 2u);
    EXPECT_EQ(pins[0].collider, racer->character.Get());
    EXPECT_EQ(pins[1].collider, socket->lumoCollider.Get());
    EXPECT_EQ(pins[1].offset, socket->anchorOffset);
    EXPECT_NEAR(cable->RestLength(), 2.f, 0.26f);
    Frames(1);
    EXPECT_TRUE(racer->walker->anim->GetBool("HasCable"));
    // Standing in the socket it holds, the racer does not take it again.
    Frames(10);
    EXPECT_EQ(racer->currentAnchorIdx, 1);
    EXPECT_EQ(racer->rope.Get(), cable);
}

TEST_F(Racing, ASocketIsTakenByContactOnlyFromAnEarlierStep) {
    struct Case {
        const char* name;
        int heldStep;  // of the socket the racer stands in first
        int nextStep;  // of the socket it is then moved into
        bool takes;
    };
    const Case cases[] = {
        {"step -1 to step 0", -1, 0, true},
        {"step -1 to step -1", -1, -1, false},
        {"step 0 to step 0", 0, 0, false},
        {"step 0 to step -1", 0, -1, false},
        {"step 0 to step 1", 0, 1, true},
    };
    float x = 0.f;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        NewAnchorTrigger* held = Socket("Held", {x, 0.f, 0.f}, c.heldStep);
        NewAnchorTrigger* next = Socket("Next", {x, 0.f, 1.2f}, c.nextStep);
        Character* racer = Racer("green", {x, 0.f, 0.f});
        Frames(2);
        ASSERT_EQ(racer->currentAnchor.Get(), held);
        OrvLumoRope* first = racer->rope.Get();
        MoveRacer(*racer, {x, 0.f, 1.2f});
        Frames(2);
        EXPECT_EQ(racer->currentAnchor.Get(), c.takes ? next : held);
        EXPECT_EQ(racer->currentAnchorIdx, c.takes ? 2 : 1);
        EXPECT_EQ(racer->lastAnchorStep, c.takes ? c.nextStep : c.heldStep);
        // The socket left behind reels the old cable in; the racer holds a new one.
        EXPECT_EQ(held->shouldRetract, c.takes);
        EXPECT_EQ(racer->rope.Get() != first, c.takes);
        x += 10.f;
    }
}

TEST_F(Racing, ASocketStillReelingInItsOldCableCannotBeTaken) {
    NewAnchorTrigger* first = Socket("First", {0.f, 0.f, 0.f}, 0);
    Socket("Second", {0.f, 0.f, 1.2f}, 1);
    Character* leader = Racer("green", {0.f, 0.f, 0.f});
    Frames(2);
    MoveRacer(*leader, {0.f, 0.f, 1.2f});
    Frames(1);
    ASSERT_TRUE(first->shouldRetract);
    ASSERT_NE(first->currentRope.Get(), nullptr);
    Character* follower = Racer("red", {0.f, 0.f, 0.f});
    Frames(1);
    EXPECT_EQ(follower->currentAnchor.Get(), nullptr);
    // Once the cable is reeled in, the socket is free again and the follower standing in it takes it.
    Frames(60);
    EXPECT_EQ(follower->currentAnchor.Get(), first);
}

TEST_F(Racing, TheCableIsLongWhileTheRacerWalksAndWindsInWhileItStands) {
    struct Case {
        const char* name;
        float speed;  // of the walker's target velocity
        float target;
    };
    const Case cases[] = {
        {"standing", 0.f, 2.f},
        {"0.1 counts as standing", 0.1f, 2.f},
        {"walking", 0.2f, 10.5f},
    };
    float x = 0.f;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Socket("Socket", {x, 0.f, 0.f}, 0);
        Character* racer = Racer("green", {x, 0.f, 0.f});
        Frames(2);
        racer->walker->isStoppedTemp = true;  // the target velocity counts, not the motion
        racer->walker->InputMove(Vector3(1.f, 0.f, 0.f), 1.f, c.speed);
        const float before = racer->rope->RestLength();
        Frames(1);
        EXPECT_FLOAT_EQ(racer->targetLength, c.target);
        // At most ropeUnwindSpeed x frame time per frame (the cursor works in particle spacings).
        const float expected = engine::math::MoveTowards(before, c.target, def.player.ropeUnwindSpeed * DT);
        EXPECT_NEAR(racer->rope->RestLength(), expected, 0.26f);
        x += 10.f;
    }
}

// A gate shuts behind a racer with its cable through the doorway, and the racer stands: the cable
// winds in until it pulls the racer against the gate, and no further. Winding on used to drag the
// cable's end off the racer and back through the gate; the end, still pinned, then held the racer
// against the gate, so that it could not even walk away from it.
TEST_F(Racing, ACableHeldBackByAShutGateWindsInNoFurtherThanTheRacerCanFollow) {
    Socket("Socket", {0.f, 0.f, 0.f}, 0);
    Door* gate = MakeDoor("Gate", true, {0.f, 0.f, 5.f});
    Character* racer = Racer("green", {0.f, 0.f, 0.f});
    Frames(2);
    ASSERT_NE(racer->rope.Get(), nullptr);
    const Vector3 ahead(0.f, 1.f, 0.f);  // input space: (x, z) of the ground in x and y
    for (int i = 0; i < 200 && racer->GetTransform().Position().z < 8.f; ++i) {
        racer->walker->InputMove(ahead, 1.f, 5.f);  // as a steering does, every frame
        Frames(1);
    }
    ASSERT_GE(racer->GetTransform().Position().z, 8.f);
    EXPECT_FALSE(racer->IsCableHeldBack());

    gate->SetOpen(false);
    racer->walker->StopMove();
    Frames(200);
    const lumo::Rope& cable = *racer->rope->rope;
    const Vector3 at = racer->GetTransform().Position();
    const Vector3 end = cable.ParticleWorldPosition(cable.Elements().front());
    EXPECT_GT(at.z, 5.f) << "pulled through a shut gate";
    EXPECT_LT(std::hypot(end.x - at.x, end.z - at.z), 1.f) << "the cable's end came off the racer";
    EXPECT_TRUE(racer->IsCableHeldBack());  // what tells an opponent that standing gets it no nearer

    for (int i = 0; i < 50; ++i) {
        racer->walker->InputMove(ahead, 1.f, 5.f);
        Frames(1);
    }
    EXPECT_GT(racer->GetTransform().Position().z, at.z + 2.f) << "held against the gate";
}

TEST_F(Racing, TheDrawnCableThinsAsItStretches) {
    struct Case {
        float current, rest, thickness;
    };
    // defaultThickness 2, minThickness 0.5, thinnest at a stretch of 10.
    const Case cases[] = {
        {5.f, 5.f, 2.f}, {4.f, 5.f, 2.f}, {10.f, 5.f, 1.25f}, {15.f, 5.f, 0.5f}, {40.f, 5.f, 0.5f},
    };
    Character* racer = Racer("green", {0.f, 0.f, 0.f});
    for (const Case& c : cases) EXPECT_FLOAT_EQ(racer->ThicknessFor(c.current, c.rest), c.thickness) << c.current;

    Socket("Socket", {0.f, 0.f, 0.f}, 0);
    Frames(3);
    const lumo::Rope& rope = *racer->rope->rope;
    EXPECT_FLOAT_EQ(racer->rope->ropeExtrudedRenderer->thicknessScale,
                    racer->ThicknessFor(rope.CalculateLength(), rope.RestLength()));
}

TEST_F(Racing, OnlyAPickupOfTheRacersOwnColourLengthensItsCable) {
    struct Case {
        const char* name;
        const char* pickupColour;
        bool taken;
    };
    // The racer is red and holds a cable laid from a green-piece socket repainted red; the
    // pickup's colour is compared with the racer's.
    const Case cases[] = {
        {"own colour", "red", true},
        {"another colour", "green", false},
    };
    float x = 0.f;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Socket("Socket", {x, 0.f, 0.f}, 0);
        Character* racer = Racer("red", {x, 0.f, 0.f});
        int countUps = 0;
        racer->OnRopeCountUp.Subscribe([&] { ++countUps; });
        Frames(2);
        PickupLength* pickup = Pickup({x, 0.f, 1.2f}, c.pickupColour);
        MoveRacer(*racer, {x, 0.f, 1.2f});
        Frames(1);
        EXPECT_EQ(pickup->CanBeTaken(), !c.taken);
        EXPECT_FLOAT_EQ(racer->maxRopeSize, c.taken ? 13.5f : 10.5f);
        EXPECT_EQ(countUps, c.taken ? 1 : 0);
        x += 10.f;
    }
}

TEST_F(Racing, ADoorSocketTakesACableOfAnAcceptedColourAndSwitchesItsDoors) {
    struct Case {
        const char* name;
        const char* racerColour;
        bool holdsCable;
        bool plugs;
    };
    const Case cases[] = {
        {"accepted colour", "green", true, true},
        {"colour not listed", "red", true, false},
        {"no cable", "green", false, false},
    };
    float x = 0.f;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        VibrationManager::ResetState();
        NewAnchorTrigger* socket = Socket("Socket", {x, 0.f, 0.f}, 0);
        Door* gate = MakeDoor("Gate", false, {x, 0.f, 20.f});
        DoorTrigger* door = DoorSocket("DoorSocket", {x, 0.f, 1.3f}, {"green"}, {gate});
        Character* racer = Racer(c.racerColour, {x, 0.f, c.holdsCable ? 0.f : -3.f});
        Frames(2);
        OrvLumoRope* cable = racer->rope.Get();
        MoveRacer(*racer, {x, 0.f, 1.3f});
        Frames(1);
        EXPECT_EQ(door->AttachedAnchor(), c.plugs ? socket : nullptr);
        EXPECT_EQ(gate->isOpen, c.plugs);
        if (c.plugs) {
            // The cable now belongs to the door socket and the socket; the racer holds nothing
            // and stands still for timeToPutInPlug.
            EXPECT_EQ(racer->rope.Get(), nullptr);
            EXPECT_EQ(racer->currentAnchor.Get(), nullptr);
            EXPECT_EQ(racer->lastAnchorStep, 0);  // still judged by the socket it plugged from
            EXPECT_EQ(socket->currentRope.Get(), cable);
            EXPECT_TRUE(racer->walker->isStoppedTemp);
            EXPECT_EQ(VibrationManager::lastVibrationType, VibrationManager::VibrationType::MEDIUM);
            EXPECT_FALSE(racer->Won());
            Frames(25);
            EXPECT_FALSE(racer->walker->isStoppedTemp);
        } else {
            EXPECT_EQ(racer->rope.Get(), cable);
            EXPECT_FALSE(racer->walker->isStoppedTemp);
        }
        x += 10.f;
    }
}

TEST_F(Racing, PluggingIntoTheWinSocketWinsAndCarriesTheRacerIntoIt) {
    Socket("Socket", {0.f, 0.f, 0.f}, 0);
    DoorTrigger* winSocket = DoorSocket("WinSocket", {0.f, 0.f, 1.3f}, {"green"}, {});
    winSocket->winTrigger = true;
    Character* racer = Racer("green", {0.f, 0.f, 0.f});
    Frames(2);
    MoveRacer(*racer, {0.3f, 0.f, 1.3f});
    Frames(1);
    EXPECT_TRUE(racer->Won());
    EXPECT_EQ(racer->walker->MoveSpeed(), Vector3(0.f));
    EXPECT_TRUE(racer->walker->anim->GetBool("IsWin"));
    const MoveToPosition* carry = racer->GetSceneObject().Find<MoveToPosition>();
    ASSERT_NE(carry, nullptr);
    EXPECT_EQ(carry->targetPosition, winSocket->GetTransform().Position());
    const RotationTowards* turn = racer->walker->anim->GetSceneObject().Find<RotationTowards>();
    ASSERT_NE(turn, nullptr);
    EXPECT_FLOAT_EQ(turn->speedRotation, 500.f);
    EXPECT_NEAR(glm::dot(turn->targetRotation * Vector3(0.f, 0.f, 1.f), Vector3(0.f, 0.f, -1.f)), 1.f, 1e-5f);
    // The win socket does not vibrate.
    EXPECT_NE(VibrationManager::lastVibrationType, VibrationManager::VibrationType::MEDIUM);
}

TEST_F(Racing, LiftingTheFingerDropsTheCableOnceItIsInPlace) {
    struct Case {
        const char* name;
        bool loseCableOnRelease;
        bool releaseWhileLaying;  // the finger lifts in the frame the socket is taken
        bool touchAgain;          // and touches down again before the cable is in place
        bool dropped;
    };
    const Case cases[] = {
        {"release while holding", true, false, false, true},
        {"the definition keeps cables", false, false, false, false},
        {"release while laying: dropped once laid", true, true, false, true},
        {"release while laying, then touch again", true, true, true, false},
    };
    float x = 0.f;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        def.player.loseCableOnRelease = c.loseCableOnRelease;
        NewAnchorTrigger* socket = Socket("Socket", {x, 0.f, 0.f}, 0);
        Character* racer = Racer("green", {x, 0.f, 0.f}, true);
        Player* player = racer->GetSceneObject().Find<Player>();
        if (!c.releaseWhileLaying) Frames(2);
        player->InputDown(Vector3(100.f, 100.f, 0.f));
        player->InputUp();
        Frames(1);
        if (c.releaseWhileLaying) {
            // Kept while it is being laid.
            ASSERT_NE(racer->rope.Get(), nullptr);
            EXPECT_TRUE(racer->wantToLoseRope);
            if (c.touchAgain) player->InputDown(Vector3(100.f, 100.f, 0.f));
            Frames(1);
        }
        EXPECT_EQ(racer->rope.Get() == nullptr, c.dropped);
        EXPECT_EQ(racer->currentAnchor.Get() == nullptr, c.dropped);
        EXPECT_EQ(socket->shouldRetract, c.dropped);
        EXPECT_EQ(racer->lastAnchorStep, 0);  // a dropped cable's socket still counts
        EXPECT_FALSE(racer->wantToLoseRope && c.dropped);
        x += 10.f;
    }
}

TEST_F(Racing, InitShowsTheColoursSkinAndMovesTheChainOutOfTheRacer) {
    Character* racer = RacerKit::Place(*kit.racer, &level->GetTransform(), {3.f, 0.f, 0.f});
    engine::Transform* chain = racer->chain.Get();
    ASSERT_EQ(chain->Parent(), &racer->GetTransform());
    racer->Init(nullptr, "red", false);
    EXPECT_EQ(racer->color, "red");
    EXPECT_FALSE(racer->isPlayer());
    EXPECT_EQ(chain->Parent(), &level->GetTransform());
    EXPECT_EQ(chain->Position(), Vector3(3.f, 0.f, 0.f));
    for (const auto& skin : racer->skins)
        EXPECT_EQ(skin->GetSceneObject().IsSelfActive(), skin->GetSceneObject().Name() == "Plug_Character_red")
            << skin->GetSceneObject().Name();
}

TEST_F(Racing, TakingASocketVibratesForThePlayerOnly) {
    for (bool isPlayer : {false, true}) {
        SCOPED_TRACE(isPlayer);
        VibrationManager::ResetState();
        const float x = isPlayer ? 10.f : 0.f;
        Socket("Socket", {x, 0.f, 0.f}, 0);
        Racer("green", {x, 0.f, 0.f}, isPlayer);
        Frames(1);
        EXPECT_EQ(VibrationManager::lastVibrationFrameTime >= 0.f, isPlayer);
    }
}

TEST_F(Racing, AnEliminatedRacerStopsWhereItIs) {
    Character* racer = Racer("green", {0.f, 0.f, 0.f});
    racer->walker->InputMove(Vector3(0.f, 1.f, 0.f), 1.f, 5.f);
    Frames(5);
    racer->Die();
    EXPECT_FALSE(racer->isAlive);
    EXPECT_EQ(racer->GetVelocity(), Vector3(0.f));
    Frames(2);
    const float z = racer->GetTransform().Position().z;
    Frames(10);
    EXPECT_NEAR(racer->GetTransform().Position().z, z, 1e-4f);
}

}  // namespace
}  // namespace cabletest
