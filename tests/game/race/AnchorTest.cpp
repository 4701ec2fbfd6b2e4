// Sockets, door sockets, doors, cancel volumes, the win volume and start markers, in a scene
// with a physics world and a rope solver: taking rules, reeling abandoned cables in, plugging
// cables into door sockets and releasing them, and a racer walking through all of it.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "CableFixture.h"
#include "engine/core/Log.h"
#include "engine/physics/RigidBody.h"
#include "engine/physics/SphereCollider.h"
#include "game/race/StartMarker.h"
#include "game/race/TriggerCancel.h"
#include "game/race/WinTrigger.h"

namespace cabletest {
namespace {

using engine::LogCapture;
using engine::LogLevel;
using ::testing::UnorderedElementsAre;

/// A socket whose per-frame reeling can be run call by call.
class SteppedSocket : public NewAnchorTrigger {
public:
    using NewAnchorTrigger::OnFrame;
};

using AnchorTaking = CableScene;

// The table pins the taking rule: a candidate needs a step greater than the held socket's, no
// cable of its own, a colour and a collider wrapper other than the held one. From step 0, step 1
// is taken while steps 0 and -1 are refused; with nothing held, even step -1 is allowed.
TEST_F(AnchorTaking, ASocketIsTakenOnlyWhenFreeColouredAndOfALaterStep) {
    struct Case {
        const char* name;
        int heldStep;        // -2: the racer holds no socket
        int candidateStep;
        bool sameCollider;   // the candidate shares the held socket's collider wrapper
        // A case with sameCollider set must also name a held step, because the loop reads the held
        // socket's wrapper without checking for null.
        bool candidateBusy;  // the candidate still has a cable
        const char* colour;  // of the candidate's colour piece; null: no piece
        bool takeable;
    };
    const Case cases[] = {
        {"no socket held takes step -1", -2, -1, false, false, "green", true},
        {"no socket held takes step 1", -2, 1, false, false, "green", true},
        {"step -1 to step 0", -1, 0, false, false, "green", true},
        {"step -1 to step -1", -1, -1, false, false, "green", false},
        {"step 0 to step 0", 0, 0, false, false, "green", false},
        {"step 0 to step -1", 0, -1, false, false, "green", false},
        {"step 0 to step 1", 0, 1, false, false, "green", true},
        {"same collider wrapper", 0, 1, true, false, "green", false},
        {"candidate still holds a cable", -2, 0, false, true, "green", false},
        {"candidate without colour name", -2, 0, false, false, "", false},
        {"candidate without colour piece", -2, 0, false, false, nullptr, false},
    };
    lumo::ColliderWrapper* racer = Holder("Racer", {0.f, 0.f, 3.f});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Fresh sockets are made for each case and the earlier ones stay in the scene. That does
        // no harm here, since no frame is run and the rule is asked about these two sockets alone.
        NewAnchorTrigger* held = c.heldStep == -2 ? nullptr : Socket("Held", {0.f, 0.f, 0.f}, c.heldStep);
        NewAnchorTrigger* candidate = Socket("Candidate", {4.f, 0.f, 0.f}, c.candidateStep);
        // The steps of this case, 0 to 1, would allow the taking, so the refusal can come from
        // nothing but the shared wrapper.
        if (c.sameCollider) candidate->lumoCollider = held->lumoCollider;
        if (c.candidateBusy) LayCable(racer, candidate, 2.f);
        if (!c.colour)
            candidate->color = nullptr;
        else
            candidate->color->color = c.colour;
        EXPECT_EQ(candidate->CanBeTakenFrom(held), c.takeable);
        // With nothing held, the short form has to give the same answer as CanBeTakenFrom with a
        // null socket.
        if (!held) {
            EXPECT_EQ(candidate->CanBeTaken(), c.takeable);
        }
    }
}

TEST_F(AnchorTaking, AttachingACableHidesTheFakePlug) {
    NewAnchorTrigger* socket = Socket("Socket", {0.f, 0.f, 0.f});
    NewAnchorTrigger* bare = Socket("Bare", {3.f, 0.f, 0.f});
    // A socket may lack its fake plug, and attaching a cable must still work and still mark the
    // socket as taken.
    bare->fakePlug = nullptr;
    OrvLumoRope* cable = NewCable();
    socket->SetCurrentRope(cable);
    EXPECT_EQ(socket->currentRope.Get(), cable);
    EXPECT_FALSE(socket->fakePlug->IsSelfActive());
    EXPECT_FALSE(socket->CanBeTaken());
    bare->SetCurrentRope(NewCable());  // no fake plug: nothing to hide
    EXPECT_FALSE(bare->CanBeTaken());
}

using AnchorReeling = CableScene;

// Each reeling frame takes backSpeed times 0.02 s off the rest length. The cable is destroyed
// instead when the result would be zero or less, or when the length is already below 0.1. At speed
// 10 a step is 0.2, so 0.75 goes to 0.55, 0.35 and 0.15, and the next step would give -0.05. At
// speed 0.5 a step is 0.01, so 0.125 goes to 0.095 and is destroyed there, though 0.085 would
// still be positive.
TEST_F(AnchorReeling, ShortensByBackSpeedEachFrameAndDestroysInsteadOfReachingZero) {
    struct Case {
        const char* name;
        float length;                  // rest length when reeling starts
        float backSpeed;               // per second; frames are 0.02 s
        // The frame that destroys the cable is not in the list; it is the extra OnFrame call after
        // the loop. An empty list therefore means that the first call destroys.
        std::vector<float> shortened;  // rest length after each frame that shortens
    };
    const Case cases[] = {
        {"ends exactly at zero: destroyed, not shortened to 0", 1.f, 12.5f, {0.75f, 0.5f, 0.25f}},
        {"overshoots zero", 0.75f, 10.f, {0.55f, 0.35f, 0.15f}},
        {"below 0.1 already: destroyed at once", 0.05f, 0.5f, {}},
        {"stops once below 0.1", 0.125f, 0.5f, {0.115f, 0.105f, 0.095f}},
    };
    lumo::ColliderWrapper* racer = Holder("Racer", {0.f, 0.f, 3.f});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        def.player.ropeBackSpeed = c.backSpeed;
        auto* socket = Socket<SteppedSocket>("Socket", {0.f, 0.f, 0.f});
        OrvLumoRope* cable = LayCable(racer, socket, c.length);
        ASSERT_NEAR(cable->RestLength(), c.length, 1e-6f);
        Frames(1);  // sets the frame time; nothing reels yet
        ASSERT_NEAR(cable->RestLength(), c.length, 1e-6f);
        cable->LoseFirstConstraint();
        // The flag is set after the last scene frame, so from here on the rest length changes
        // through the explicit OnFrame calls alone, one step per call.
        socket->shouldRetract = true;

        for (float expected : c.shortened) {
            socket->OnFrame();
            ASSERT_EQ(socket->currentRope.Get(), cable);
            EXPECT_NEAR(cable->RestLength(), expected, 1e-4f);
            EXPECT_FALSE(socket->fakePlug->IsSelfActive());
        }
        // Kept to show that the destroying call leaves the length alone. The cable can still be
        // read after that call because no scene frame has run since it was marked for destruction.
        const float last = cable->RestLength();
        socket->OnFrame();
        // The socket's reference reads empty at once, without waiting for the next scene frame, so
        // the socket can be taken again straight away.
        EXPECT_FALSE(socket->currentRope);
        EXPECT_TRUE(cable->GetSceneObject().IsBeingDestroyed());
        EXPECT_EQ(cable->RestLength(), last);  // destroyed without a last length change
        EXPECT_TRUE(socket->fakePlug->IsSelfActive());
        // Reeling does not clear the flag when it ends, and a set flag does not keep the socket
        // from being taken.
        EXPECT_TRUE(socket->shouldRetract);
        EXPECT_TRUE(socket->CanBeTaken());
        // The socket goes before the next case puts another one at the same place; the frame lets
        // the destruction of both socket and cable finish. The racer is shared by all cases.
        engine::SceneObject::Destroy(&socket->GetSceneObject());
        Frames(1);
    }
}

// Checks the two conditions one at a time: first a cable without the flag, then the flag without a
// cable.
TEST_F(AnchorReeling, NothingReelsWithoutTheFlagOrWithoutACable) {
    lumo::ColliderWrapper* racer = Holder("Racer", {0.f, 0.f, 3.f});
    auto* socket = Socket<SteppedSocket>("Socket", {0.f, 0.f, 0.f});
    OrvLumoRope* cable = LayCable(racer, socket, 2.f);
    // Gives the socket a real frame time, so that an unchanged length below is not just the result
    // of a step of zero.
    Frames(1);
    socket->OnFrame();
    EXPECT_FLOAT_EQ(cable->RestLength(), 2.f);
    socket->shouldRetract = true;
    // Dropping the reference by hand leaves the cable alive at its old length: the socket reels
    // what it refers to and nothing else.
    socket->currentRope = nullptr;
    socket->OnFrame();
    EXPECT_FLOAT_EQ(cable->RestLength(), 2.f);
    EXPECT_FALSE(cable->GetSceneObject().IsBeingDestroyed());
}

TEST_F(AnchorReeling, AProviderWithoutDefinitionReelsAtTheDefaultSpeedWithOneWarning) {
    lumo::ColliderWrapper* racer = Holder("Racer", {0.f, 0.f, 3.f});
    auto* socket = Socket<SteppedSocket>("Socket", {0.f, 0.f, 0.f});
    OrvLumoRope* cable = LayCable(racer, socket, 2.f);
    Frames(1);
    // The definition is removed after the setup frame and before the flag is set, so both reeling
    // steps below run without it.
    level->Find<CoreDefProvider>()->coreDef = nullptr;
    socket->shouldRetract = true;
    LogCapture log;
    socket->OnFrame();
    socket->OnFrame();
    // Both calls still shorten the cable, at the speed a default PlayerDef carries, while the
    // warning comes once for the two calls and not once per frame.
    EXPECT_NEAR(cable->RestLength(), 2.f - 2.f * PlayerDef{}.ropeBackSpeed * DT, 1e-4f);
    EXPECT_EQ(log.Count(LogLevel::WARNING, "has no CoreDef"), 1);
}

TEST_F(AnchorReeling, AnAbandonedCableIsReeledInOverFramesAndTheSocketIsFreeAgain) {
    // 12.5 a second over 0.02 s is 0.25 per frame, so a cable of 1 unit lasts three shortened
    // frames and is destroyed in the fourth.
    def.player.ropeBackSpeed = 12.5f;
    lumo::ColliderWrapper* racer = Holder("Racer", {0.f, 0.f, 1.f});
    NewAnchorTrigger* socket = Socket("Socket", {0.f, 0.f, 0.f}, 0);
    // Held through a Ref because the scene destroys the cable during the loop; the Ref then reads
    // empty, which ends the loop. A raw pointer would be left dangling.
    engine::Ref<OrvLumoRope> cable = LayCable(racer, socket, 1.f);
    cable->LoseFirstConstraint();
    socket->shouldRetract = true;
    int frames = 0;
    // The bound of 50 keeps a cable that never goes away from hanging the test; the frame count
    // checked afterwards would then fail.
    while (cable && frames < 50) {
        Frames(1);
        ++frames;
        if (cable) {
            EXPECT_FALSE(socket->CanBeTakenFrom(nullptr)) << "still reeling in at frame " << frames;
        }
    }
    EXPECT_EQ(frames, 4);  // 0.75, 0.5, 0.25, then gone
    EXPECT_TRUE(socket->CanBeTakenFrom(nullptr));
    EXPECT_TRUE(socket->fakePlug->IsActiveInScene());
}

using DoorSockets = CableScene;

// Doors are toggled, not set: a plug flips every listed door, and a cancel flips them once more.
// With two sockets sharing a closed door, the first plug opens it and the second closes it, and
// the two cancels do the same again, so it ends closed both times.
TEST_F(DoorSockets, PluggingSwitchesEveryListedDoorAndCancellingSwitchesThemBack) {
    struct Case {
        const char* name;
        std::vector<bool> doorsStartOpen;
        std::vector<std::vector<int>> socketDoors;  // per door socket, indices into the doors
        std::vector<bool> afterPlug;                // every door socket plugged
        std::vector<bool> afterCancel;
    };
    const Case cases[] = {
        {"an open door closes, then opens", {true}, {{0}}, {false}, {true}},
        {"a closed door opens, then closes", {false}, {{0}}, {true}, {false}},
        {"one socket, two doors", {true, false}, {{0, 1}}, {false, true}, {true, false}},
        {"two sockets share a door: switched twice", {false}, {{0}, {0}}, {false}, {false}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<Door*> doors;
        for (bool open : c.doorsStartOpen) doors.push_back(MakeDoor("Door", open));
        std::vector<DoorTrigger*> doorSockets;
        std::vector<NewAnchorTrigger*> sockets;
        for (size_t s = 0; s < c.socketDoors.size(); ++s) {
            std::vector<Door*> listed;
            for (int d : c.socketDoors[s]) listed.push_back(doors[static_cast<size_t>(d)]);
            const float x = 4.f * static_cast<float>(s);
            doorSockets.push_back(DoorSocket("DoorSocket", {x, 0.f, 3.f}, {"green"}, listed));
            sockets.push_back(Socket("Socket", {x, 0.f, 0.f}));
        }
        // The doors need one frame to bring their animator and blocker into the starting state,
        // which is checked before anything is plugged.
        Frames(1);
        // A door's state shows in three places that have to agree: its own flag, the animator's
        // bool and the blocker's presence in the physics world.
        auto expectDoors = [&](const std::vector<bool>& open) {
            for (size_t d = 0; d < doors.size(); ++d) {
                SCOPED_TRACE(d);
                EXPECT_EQ(doors[d]->isOpen, open[d]);
                EXPECT_EQ(doors[d]->Anim()->GetBool("IsOpen"), open[d]);
                // The blocker is out of the physics while the door is open.
                EXPECT_EQ(doors[d]->blockingCollider->IsInPhysicsWorld(), !open[d]);
            }
        };
        expectDoors(c.doorsStartOpen);

        for (size_t s = 0; s < doorSockets.size(); ++s) {
            OrvLumoRope* cable = LayCable(Holder("Racer", {4.f * static_cast<float>(s), 0.f, 2.f}), sockets[s], 3.f);
            // Plug is called after CanAccept has agreed, in the same order as the racer's contact
            // handler further down.
            ASSERT_TRUE(doorSockets[s]->CanAccept(cable));
            doorSockets[s]->Plug(*cable, *sockets[s]);
            EXPECT_EQ(doorSockets[s]->AttachedAnchor(), sockets[s]);
            EXPECT_TRUE(doorSockets[s]->anim->GetBool("IsConnected"));
        }
        // No frame runs between plugging and this check, so the doors, their animators and their
        // blockers must switch within the Plug call itself. The same holds for CancelAll below.
        expectDoors(c.afterPlug);

        TriggerCancel* cancel = scene.CreateObject("Cancel", &level->GetTransform())->AddComponent<TriggerCancel>();
        for (DoorTrigger* d : doorSockets) cancel->triggersToCancel.push_back(d);
        cancel->CancelAll();
        expectDoors(c.afterCancel);
        for (DoorTrigger* d : doorSockets) {
            EXPECT_EQ(d->AttachedAnchor(), nullptr);
            EXPECT_FALSE(d->anim->GetBool("IsConnected"));
        }
        // Clearing the scene also removes the level and the solver, which the helpers need for the
        // next case. They are rebuilt here, with the provider pointing at the same definition and
        // gravity off again.
        scene.Clear();
        level = scene.CreateObject("Level");
        level->AddComponent<CoreDefProvider>()->coreDef = &def;
        solver = scene.CreateObject("Solver", &level->GetTransform())->AddComponent<lumo::Solver>();
        solver->gravity = Vector3(0.f);
    }
}

TEST_F(DoorSockets, AcceptOnlyAListedColourWhileEmpty) {
    struct Case {
        const char* name;
        const char* cableColour;  // null: the racer holds no cable
        std::vector<std::string> accepted;
        bool alreadyPlugged;
        bool accepts;
    };
    const Case cases[] = {
        {"listed colour", "red", {"green", "red", "blue"}, false, true},
        {"colour not listed", "red", {"green"}, false, false},
        {"comparison is exact", "green", {"Green"}, false, false},
        {"no cable", nullptr, {"green"}, false, false},
        {"something plugged already", "green", {"green"}, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        DoorTrigger* door = DoorSocket("DoorSocket", {0.f, 0.f, 3.f}, c.accepted, {});
        // The cable's colour is set through the socket it is laid from, so the case's colour goes
        // to the socket.
        NewAnchorTrigger* socket = Socket("Socket", {0.f, 0.f, 0.f}, -1, c.cableColour ? c.cableColour : "green");
        OrvLumoRope* cable = c.cableColour ? LayCable(Holder("Racer", {0.f, 0.f, 2.f}), socket, 2.f) : nullptr;
        // DidTrigger alone is enough to occupy the door socket; no cable has to be laid to the
        // other socket. The colour in this case is a listed one, so the refusal comes from the
        // occupation.
        if (c.alreadyPlugged) door->DidTrigger(Socket("Other", {5.f, 0.f, 0.f}));
        EXPECT_EQ(door->CanAccept(cable), c.accepts);
    }
    DoorTrigger* bare = DoorSocket("Bare", {0.f, 0.f, 3.f}, {"green"}, {});
    // A door socket without its list of colours refuses every cable offered here instead of
    // failing on the missing list.
    bare->acceptColors = nullptr;
    EXPECT_FALSE(bare->CanAccept(LayCable(Holder("Racer"), Socket("S", {1.f, 0.f, 0.f}), 2.f)));
}

// The door socket lies at (2, 0, 3) and the socket at the origin, about 3.61 apart, which is more
// than the 3 units laid. Plugging raises the rest length to 4.5, half as much again, so the cable
// reaches with slack to spare.
TEST_F(DoorSockets, PluggingRepinsTheCableFromTheDoorSocketToTheSocketWithSlack) {
    lumo::ColliderWrapper* racer = Holder("Racer", {0.f, 0.f, 3.f});
    NewAnchorTrigger* socket = Socket("Socket", {0.f, 0.f, 0.f});
    DoorTrigger* door = DoorSocket("DoorSocket", {2.f, 0.f, 3.f}, {"green"}, {MakeDoor("Door", false)});
    OrvLumoRope* cable = LayCable(racer, socket, 3.f);
    Frames(2);
    LogCapture log;
    door->Plug(*cable, *socket);

    const lumo::Rope& rope = *cable->rope;
    const int first = rope.SolverIndices()[0];
    // The far end is found through the blueprint's active particle count and not through the size
    // of the index list, so it is the last particle in use.
    const int last = rope.SolverIndices()[static_cast<size_t>(rope.Blueprint()->ActiveParticleCount() - 1)];
    ASSERT_EQ(rope.GetPinConstraints().BatchCount(), 1);
    // The socket end sits at the socket's origin now, not at its anchor offset.
    const std::vector<PinView> expected{{first, door->lumoCollider.Get(), Vector3(0.f)},
                                        {last, socket->lumoCollider.Get(), Vector3(0.f)},
                                        {first, cable->endRope->lumoCollider.Get(), Vector3(0.f)}};
    // The order of the pins counts here: door socket, socket, then the cable's own end piece. The
    // first particle carries two pins, so the end piece stays with the cable end that sits in the
    // door socket.
    EXPECT_EQ(ActivePins(*cable), expected);
    EXPECT_NEAR(cable->RestLength(), 4.5f, 1e-4f);
    // While plugged, the end piece has its rotation forced and stands exactly at the door socket,
    // and the cable wears the charging material. Cancelling undoes the rotation and the material.
    EXPECT_TRUE(cable->endRope->forceRotation);
    EXPECT_FLOAT_EQ(engine::math::Distance(cable->endRope->GetTransform().Position(), door->GetTransform().Position()), 0.f);
    EXPECT_EQ(cable->meshRenderers[0]->SharedMaterial(), Colour("green").ropeChargingMat.Get());
    EXPECT_EQ(door->AttachedAnchor(), socket);
    EXPECT_EQ(log.Count(LogLevel::INFO, "didtrigger"), 1);
    // The socket keeps the cable and does not reel it in.
    EXPECT_EQ(socket->currentRope.Get(), cable);
    EXPECT_FALSE(socket->shouldRetract);

    Frames(5);
    // Pins are held by the solver, so the ends are compared with a tolerance after a few frames
    // have let them settle.
    EXPECT_LT(engine::math::Distance(rope.ParticleWorldPosition(first), door->GetTransform().Position()), 1e-2f);
    EXPECT_LT(engine::math::Distance(rope.ParticleWorldPosition(last), socket->GetTransform().Position()), 1e-3f);
}

TEST_F(DoorSockets, AnEmptyDoorEntryIsLoggedAndTheOthersStillSwitch) {
    Door* first = MakeDoor("First", false);
    Door* gone = MakeDoor("Gone", false);
    Door* last = MakeDoor("Last", true);
    DoorTrigger* door = DoorSocket("DoorSocket", {0.f, 0.f, 3.f}, {"green"}, {first, nullptr, gone, last});
    // This door is a valid entry when the list is made and is destroyed afterwards. Once the frame
    // has run, its entry counts as empty just like the null one, which makes two errors in all.
    engine::SceneObject::Destroy(&gone->GetSceneObject());
    Frames(1);
    LogCapture log;
    door->DidTrigger(Socket("Socket", {0.f, 0.f, 0.f}));
    EXPECT_EQ(log.Count(LogLevel::ERROR, "Door trigger contains a null door"), 2);
    // The doors before and after the empty entries both flip: the closed one opens and the open
    // one closes.
    EXPECT_TRUE(first->isOpen);
    EXPECT_FALSE(last->isOpen);
}

TEST_F(DoorSockets, ADoorStartsInItsTemplateStateWhateverTheAnimatorsCreationOrder) {
    for (bool open : {false, true}) {
        SCOPED_TRACE(open);
        Door* door = MakeDoor("Door", open);  // the animator sits below the door: created after it
        Frames(1);
        EXPECT_EQ(door->Anim()->GetBool("IsOpen"), open);
        // The blocker is enabled exactly when the door is closed, in both starting states.
        EXPECT_EQ(door->blockingCollider->IsEnabled(), !open);
    }
}

using CancelVolumes = CableScene;

TEST_F(CancelVolumes, CancellingReleasesTheDoorEndAndTheSocketReelsTheCableIn) {
    // 25 a second over 0.02 s is 0.5 per frame. The plugged cable is 4.5 long, so the ninth frame
    // would bring it to zero and destroys it; the ten frames run below leave one to spare.
    def.player.ropeBackSpeed = 25.f;
    lumo::ColliderWrapper* racer = Holder("Racer", {0.f, 0.f, 3.f});
    NewAnchorTrigger* socket = Socket("Socket", {0.f, 0.f, 0.f}, 0);
    Door* gate = MakeDoor("Door", false);
    DoorTrigger* door = DoorSocket("DoorSocket", {2.f, 0.f, 3.f}, {"green"}, {gate});
    // A Ref, because the cable is destroyed while the test still asks about it.
    engine::Ref<OrvLumoRope> cable = LayCable(racer, socket, 3.f);
    door->Plug(*cable, *socket);
    TriggerCancel* cancel = scene.CreateObject("Cancel", &level->GetTransform())->AddComponent<TriggerCancel>();
    // The null entry comes first to show that it is skipped and the door socket after it is still
    // cancelled.
    cancel->triggersToCancel = {nullptr, door};
    Frames(2);

    cancel->CancelAll();
    // The rope and its particle indices are read before the frames below, since reeling destroys
    // the cable during them.
    const lumo::Rope& rope = *cable->rope;
    const int first = rope.SolverIndices()[0];
    const int last = rope.SolverIndices()[static_cast<size_t>(rope.Blueprint()->ActiveParticleCount() - 1)];
    // The pin to the door socket is gone; the far end stays on the socket and the end piece stays
    // on the first particle. The order of the two remaining pins does not matter here.
    EXPECT_THAT(ActivePins(*cable), UnorderedElementsAre(PinView{last, socket->lumoCollider.Get(), Vector3(0.f)},
                                                         PinView{first, cable->endRope->lumoCollider.Get(), Vector3(0.f)}));
    EXPECT_FALSE(cable->endRope->forceRotation);
    EXPECT_EQ(cable->meshRenderers[0]->SharedMaterial(), Colour("green").ropeMat.Get());
    EXPECT_TRUE(socket->shouldRetract);
    EXPECT_EQ(door->AttachedAnchor(), nullptr);
    // The plug had opened the gate, and the cancel closes it at once, before any frame runs and
    // long before the cable is gone.
    EXPECT_FALSE(gate->isOpen);

    // 4.5 units at 0.5 per frame.
    Frames(10);
    EXPECT_FALSE(cable);
    EXPECT_TRUE(socket->CanBeTakenFrom(nullptr));
    // A second cancel finds nothing plugged.
    LogCapture log;
    // Since doors are toggled, a repeated cancel that still reached the gate would open it again.
    // An emptied door socket has to be passed over.
    cancel->CancelAll();
    EXPECT_TRUE(log.Messages().empty());
    EXPECT_FALSE(gate->isOpen);
}

// Neither door socket has a cable to release: one was never plugged, the other is attached to a
// socket without a cable. Cancelling must not toggle their shared gate or log anything.
TEST_F(CancelVolumes, CancellingEmptyDoorSocketsChangesNothing) {
    Door* gate = MakeDoor("Door", true);
    DoorTrigger* a = DoorSocket("A", {0.f, 0.f, 3.f}, {"green"}, {gate});
    DoorTrigger* b = DoorSocket("B", {3.f, 0.f, 3.f}, {"green"}, {gate});
    // A door socket whose socket lost its cable some other way counts as empty too.
    b->DidTrigger(Socket("Socket", {0.f, 0.f, 0.f}));
    TriggerCancel* cancel = scene.CreateObject("Cancel", &level->GetTransform())->AddComponent<TriggerCancel>();
    cancel->triggersToCancel = {a, b};
    Frames(1);
    LogCapture log;
    cancel->CancelAll();
    EXPECT_TRUE(log.Messages().empty());
    EXPECT_FALSE(gate->isOpen);  // switched once by b's DidTrigger above, not by the cancel
    // The cancel leaves this attachment in place; a door socket without a cable behind it is
    // skipped, not reset.
    EXPECT_NE(b->AttachedAnchor(), nullptr);
}

// The racer's side of trigger contacts, reduced to what these pieces need: door socket first,
// then cancel volume, then win volume (the first that applies decides).
class RacerProbe : public engine::Component {
public:
    engine::Ref<OrvLumoRope> rope;
    engine::Ref<NewAnchorTrigger> currentAnchor;
    // Must be set before the first physics step, which uses it without a null check.
    engine::RigidBody* body = nullptr;
    Vector3 velocity{0.f, 0.f, 5.f};
    int plugs = 0, cancels = 0;
    bool won = false;

protected:
    // The velocity is set anew at every physics step, so the probe keeps pushing forward at full
    // speed even against a closed door.
    void OnPhysicsStep() override { body->SetVelocity(velocity); }
    void OnTriggerEntered(engine::Collider& volume) override {
        engine::SceneObject& o = volume.GetSceneObject();
        if (DoorTrigger* door = o.Find<DoorTrigger>()) {
            // The rope may be null here: CanAccept refuses a missing cable. The anchor is checked
            // as well because Plug needs it by reference.
            if (door->CanAccept(rope) && currentAnchor) {
                door->Plug(*rope, *currentAnchor);
                // Once plugged, the racer lets go of both cable and socket, so touching another
                // door socket cannot plug the same cable twice.
                rope = nullptr;
                currentAnchor = nullptr;
                ++plugs;
            }
            // Returns even when the cable was refused, so a door socket contact is never also
            // taken for a cancel or win contact.
            return;
        }
        if (TriggerCancel* cancel = o.Find<TriggerCancel>()) {
            cancel->CancelAll();
            ++cancels;
            return;
        }
        if (o.Find<WinTrigger>()) won = true;
    }
};

using RaceCourse = CableScene;

// The pieces stand along z: socket at -2, door socket at 3, gate at 6, cancel volume at 9 and win
// volume at 12. With an accepted colour the racer opens the gate on its way, closes it again from
// the cancel volume and then wins. With a refused one the gate stays closed and the racer must
// stop short of z = 6.
TEST_F(RaceCourse, ARacerWithAnAcceptedCableOpensTheDoorCancelsItBehindItAndWins) {
    struct Case {
        const char* name;
        const char* cableColour;
        bool passes;
    };
    const Case cases[] = {
        {"accepted colour", "green", true},
        {"refused colour is stopped by the closed door", "red", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto volume = [&](const char* name, float z) {
            engine::SceneObject* o = scene.CreateObject(name, &level->GetTransform());
            o->GetTransform().SetPosition({0.f, 0.f, z});
            auto* box = o->AddComponent<engine::BoxCollider>();
            box->isTrigger = true;
            box->size = Vector3(4.f, 1.f, 1.f);
            return o;
        };
        NewAnchorTrigger* socket = Socket("Socket", {0.f, 0.f, -2.f}, 0, c.cableColour);
        Door* gate = MakeDoor("Door", false, {0.f, 0.f, 6.f});
        DoorTrigger* doorSocket = DoorSocket("DoorSocket", {0.f, 0.f, 3.f}, {"green"}, {gate});
        TriggerCancel* cancel = volume("Cancel", 9.f)->AddComponent<TriggerCancel>();
        cancel->triggersToCancel = {doorSocket};
        volume("Win", 12.f)->AddComponent<WinTrigger>();

        engine::SceneObject* racerObject = scene.CreateObject("Racer", &level->GetTransform());
        auto* rb = racerObject->AddComponent<engine::RigidBody>();
        // Keeps contacts from turning the racer's body, since the cable is attached to the same
        // object.
        rb->fixedRotation = true;
        racerObject->AddComponent<engine::SphereCollider>()->radius = 0.5f;
        auto* racer = racerObject->AddComponent<lumo::ColliderWrapper>();
        auto* probe = racerObject->AddComponent<RacerProbe>();
        probe->body = rb;
        probe->currentAnchor = socket;
        // 20 units is far more than the refused racer needs, as it ends less than 8 from the
        // socket. What stops it is the closed door and not a taut cable.
        probe->rope = LayCable(racer, socket, 20.f);

        Frames(200);  // 4 seconds at 5 units per second
        // Read before the scene is cleared, which removes the racer.
        const float z = racerObject->GetTransform().Position().z;
        if (c.passes) {
            EXPECT_EQ(probe->plugs, 1);
            EXPECT_EQ(probe->cancels, 1);
            EXPECT_TRUE(probe->won);
            EXPECT_GT(z, 12.f);
            EXPECT_FALSE(gate->isOpen);  // closed again behind the racer
            EXPECT_TRUE(socket->shouldRetract);
        } else {
            // No plug and an unmoved gate show that the refusal itself kept the way shut.
            EXPECT_EQ(probe->plugs, 0);
            EXPECT_FALSE(probe->won);
            EXPECT_LT(z, 6.f);
            EXPECT_FALSE(gate->isOpen);
        }
        // Clears the whole course so the next case starts without its doors and volumes, then
        // rebuilds the level, the provider and the solver that the helpers rely on.
        scene.Clear();
        level = scene.CreateObject("Level");
        level->AddComponent<CoreDefProvider>()->coreDef = &def;
        solver = scene.CreateObject("Solver", &level->GetTransform())->AddComponent<lumo::Solver>();
        solver->gravity = Vector3(0.f);
    }
}

using Markers = CableScene;

TEST_F(Markers, AStartMarkerTakesTheColourItIsGiven) {
    engine::SceneObject* o = scene.CreateObject("Marker", &level->GetTransform());
    auto* marker = o->AddComponent<StartMarker>();
    auto* piece = o->AddComponent<ColorRopeString>();
    // The piece's type picks which of the colour's materials it wears, here the trigger one.
    piece->matType = RopeColors::Type::Trigger;
    piece->meshRenderers.push_back(o->AddComponent<engine::MeshRenderer>());
    marker->color = piece;
    // The second colour is painted over the first on the same marker, so repainting has to replace
    // both the name and the material.
    for (const char* colour : {"red", "green"}) {
        SCOPED_TRACE(colour);
        marker->Paint(colour);
        EXPECT_EQ(piece->color, colour);
        EXPECT_EQ(piece->meshRenderers[0]->SharedMaterial(), Colour(colour).triggerMat.Get());
    }
    // A marker without a piece has nothing to paint; Paint must report that once and return.
    marker->color = nullptr;
    LogCapture log;
    marker->Paint("red");
    EXPECT_EQ(log.Count(LogLevel::WARNING, "no colour piece"), 1);
}

}  // namespace
}  // namespace cabletest
