#pragma once
// The heart of a racer: its colour and skin, and everything about its cable. The player's racer
// and every opponent carry one next to what steers them.
//
//   taking a socket     each physics step inside a free socket's volume: the core controller
//                       is told first (elimination), the old cable is left to its socket to reel
//                       in, and a fresh cable is laid from the new socket (ResetRope);
//   steering the cable  each frame: long while the racer walks, 2 units while it stands (so a
//                       standing racer is pulled back towards its socket); the drawn tube thins
//                       as the cable stretches;
//   entering volumes    a door socket of an accepted colour takes the cable (the win socket wins
//                       the race), a cancel volume releases door sockets, a pickup of the
//                       racer's own colour lengthens the cable, a win volume wins;
//   dropping the cable  when the player lifts the finger and the definition asks for it;
//   dying               when the core controller eliminates the racer.
//
// States: no cable (rope and currentAnchor null), laying (a new cable, canLoseRope false, until
// the end of the frame in which the socket was taken), holding, stopped for plugging (no cable,
// held still for timeToPutInPlug), won, eliminated. Nothing here checks isAlive or Won: the
// steering components and the core controller do.
#include <cstdint>
#include <string>
#include <vector>

#include "engine/core/EventList.h"
#include "engine/core/Math.h"
#include "engine/core/Object.h"
#include "engine/core/Routine.h"
#include "engine/core/Transform.h"
#include "engine/render/MeshRenderer.h"
#include "engine/rope/ColliderWrapper.h"
#include "engine/rope/RigidBodyWrapper.h"
#include "engine/rope/Solver.h"
#include "game/core/CoreBehaviour.h"
#include "game/race/NewAnchorTrigger.h"
#include "game/race/OrvLumoRope.h"
#include "game/race/Walker.h"

class CoreController;

class Character : public CoreBehaviour {
public:
    /// Prefix of the skins' object names; the rest is the colour name.
    static constexpr const char* SKIN_PREFIX = "Plug_Character_";
    static constexpr float STANDING_LENGTH = 2.f;  // cable length a standing racer winds in to
    /// A cable whose racer-side end has been pulled this far (units, across the ground) from the
    /// racer winds in no further. Its pin gives way only when the racer cannot follow the pull (a
    /// wall between it and its socket, a door shut on the cable); winding on would drag the end,
    /// and then the whole cable, away through the wall, and the torn-off end would hold the racer
    /// against it for good.
    static constexpr float WIND_IN_GAP = 0.5f;

    engine::Ref<CoreController> core;               // set by Init
    engine::Ref<Walker> walker;                     // movement body and animator (walker->anim)
    engine::Ref<engine::Transform> chain;           // moved out of the racer at Init
    engine::Ref<OrvLumoRope> rope;                  // the held cable; empty when none
    engine::Ref<OrvLumoRope> ropePrefab;            // the cable template
    engine::Ref<lumo::ColliderWrapper> character;   // the racer's collider; a held cable's end is pinned to it
    engine::Ref<lumo::RigidBodyWrapper> characterBody;  // the racer's body as the rope sees it
    engine::Ref<lumo::Solver> lumoSolver;           // new cables are created under its transform
    float timeToPutInPlug = 0.4f;                   // seconds held still after plugging into a door socket
    float modifierRopeLength = 0.5f;                // added to the length every socket grants
    std::string color;                              // set by Init
    /// One per colour, named SKIN_PREFIX + colour; left empty, every skinned renderer below the
    /// racer (inactive ones included) is taken at Init.
    std::vector<engine::Ref<engine::SkinnedMeshRenderer>> skins;
    engine::EventList<> OnRopeCountUp;              // a pickup lengthened the cable
    float targetLength = 0.f;                       // rest length the cable is steered towards
    float maxRopeSize = 0.f;                        // the racer's current maximum cable length
    engine::Ref<NewAnchorTrigger> currentAnchor;    // the socket the held cable comes from
    bool canLoseRope = false;                       // false while a new cable is being laid
    bool isAlive = true;
    std::int32_t currentAnchorIdx = 0;              // sockets taken so far
    /// Elimination step of the last socket taken, kept when the cable is dropped or plugged into
    /// a door socket; -1 before the first (the same as a socket of no step). The elimination
    /// rule judges a racer without a socket by it.
    std::int32_t lastAnchorStep = -1;
    bool wantToLoseRope = false;                    // the player lifted the finger
    float maxStrechVisualLen = 10.f;                // stretch at which the drawn cable is thinnest
    float defaultThickness = 2.f;                   // thickness scale of an unstretched cable
    float minThickness = 0.5f;                      // thickness scale at full stretch

    Character() = default;
    /// A template copy: the template's fields; no subscriber, nothing of a level.
    Character(const Character& other);

    bool isPlayer() const { return player; }
    bool Won() const { return won; }

    /// Once, when the core controller places the racer: stores `coreController` and
    /// `isPlayerRacer`, moves `chain` under the racer's parent (keeping its world placement) so
    /// it no longer follows the racer, and shows the skin of `colorName`.
    void Init(CoreController* coreController, const std::string& colorName, bool isPlayerRacer);
    /// Eliminated: isAlive = false and the walker stops.
    void Die();
    /// The walker's target velocity.
    engine::Vector3 GetVelocity() const;

    /// Lays a new cable from `attachTo` (timed routine): the cable is created at once and
    /// registered with the socket; it is laid, pinned between racer and socket and made 2 units
    /// long at the end of the frame, then steered towards maxRopeSize.
    engine::Routine ResetRope(engine::Ref<NewAnchorTrigger> attachTo, float length, engine::Vector3 anchorOffset);

    /// The thickness scale of a cable of `current` length whose rest length is `rest`.
    float ThicknessFor(float current, float rest) const;

    template <class V> void Visit(V& v) {
        v("walker", walker);
        v("chain", chain);
        v("rope", rope);
        v("ropePrefab", ropePrefab);
        v("character", character);
        v("characterBody", characterBody);
        v("lumoSolver", lumoSolver);
        v("timeToPutInPlug", timeToPutInPlug);
        v("modifierRopeLength", modifierRopeLength);
        v("skins", skins);
        v("maxStrechVisualLen", maxStrechVisualLen);
        v("defaultThickness", defaultThickness);
        v("minThickness", minThickness);
    }

    /// Whether the held cable's racer-side end has been pulled farther than WIND_IN_GAP off the
    /// racer: something holds the racer against the cable's pull, and it winds in no further.
    /// False without a laid cable.
    bool IsCableHeldBack() const;

protected:
    /// Pins the laid cable: racer-side end on `character`, socket-side end on `attachTo` at
    /// `anchorOffset`, after placing the cursor at the racer's end.
    void ResetConstraints(lumo::ColliderWrapper* attachTo, const engine::Vector3& anchorOffset);
    /// Holds the walker still for `timeToStop` seconds of game time.
    engine::Routine StopForDuration(float timeToStop);
    /// Drops the cable if the player asked for it and the definition allows it; true when it did.
    bool CheckLoseCable();

    void OnFrame() override;  // cable length and stretch
    void OnTriggerStaying(engine::Collider& volume) override;  // taking a socket
    void OnTriggerEntered(engine::Collider& volume) override;  // door sockets, cancels, pickups, wins

private:
    void SetSkin(const std::string& colorName);
    void TakeAnchor(NewAnchorTrigger& newAnchor);
    void PlugInto(class DoorTrigger& door);
    void Vibrate(bool medium) const;
    engine::Animator* Anim() const;

    bool player = false;
    bool won = false;
};
