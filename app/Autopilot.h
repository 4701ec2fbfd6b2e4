#pragma once
// Plays the player's racer for --autoplay as a decent player would, with one finger: it sends
// touches to the input source the game reads, so the input controller, the floating joystick's
// maths and the cable drop on release all run exactly as for a person.
//
// The plan, made again every PLAN_INTERVAL seconds and whenever the goal goes stale:
//   0. a closed door between the racer and what it must reach next comes first: the cable goes
//      into that door's socket (a racer without a cable fetches one from the nearest free socket
//      on its side of the door), and it is never let go while such a door lies ahead;
//   1. the win, when the held cable reaches it (a win socket needs a cable; a win volume does not,
//      so a cable too short for it is let go, but one behind a shut door is no way in);
//   2. else the nearest free socket of the next elimination step that the held cable reaches
//      (walking distance from the held socket no more than the cable's length, less a margin);
//   3. else the pickup of the racer's colour within reach that lies nearest the next step, which
//      lengthens the cable; none far behind while walking free is a way on (no shut gate ahead,
//      not past the last step with a win socket to reach);
//   4. else the finger lifts (the cable drops) and the racer walks free to the nearest free socket
//      of the next step; past the last step, a racer without a cable fetches one for the win
//      socket.
// A cable that reaches its goal only just (beyond TOP_UP_SHARE of the reach) is first lengthened at
// the pickups close by or a short step off the way: it drags round corners and may fall short.
// Steering follows the corners of a navigation path to the goal. A racer that closes in on its
// goal at less than SLOW_SHARE of its top speed over STUCK_TIME seconds is held back (a taut
// cable that does not give, a racer in the way): it drops its cable, if it holds one, and plans
// again with what the cable gave there as its reach, for that socket and length, also when it
// takes the same socket again.
//
// Finger: pressed at a fixed point of the screen when a race is on; then held at the joystick's
// centre plus the wanted direction times the distance of full strength (inside the distance at
// which the centre would follow, so the centre stays put); released to drop the cable, or when
// the race is over.
#include <cstdint>
#include <limits>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/core/Object.h"
#include "engine/nav/NavMeshPath.h"

class CoreController;
class Character;
class Door;
class DoorTrigger;
class NewAnchorTrigger;
class PickupLength;
class PickupsUpdater;
class Section;

namespace engine {
class InjectedInputSource;
}

namespace app {

class Autopilot : public engine::Component {
public:
    static constexpr float PLAN_INTERVAL = 0.5f;  // game seconds between plans
    static constexpr float REACH_MARGIN = 0.9f;   // share of the cable's length counted on
    static constexpr float STUCK_TIME = 2.f;      // game seconds over which progress is judged
    static constexpr float SLOW_SHARE = 0.25f;    // of the top speed: closing in slower is being held back
    // Held back this many checks in a row, the cable goes even when the goal or a shut gate ahead
    // wants it: a cable wrapped round a wall holds the racer for good, and another can be fetched.
    static constexpr int HELD_CHECKS_BEFORE_ANY_DROP = 3;
    static constexpr float CORNER_REACHED = 0.4f; // path corners nearer than this are passed
    static constexpr float DROP_CLEARANCE = 2.5f; // from the held socket before the cable is let go
    static constexpr float PICKUP_UNDERFOOT = 1.1f; // a pickup this near is one the racer stands in
    // A goal whose way from the held socket takes more than this share of the reach is one the
    // cable may still miss (it drags round corners): the pickups passed on the way are taken.
    static constexpr float TOP_UP_SHARE = 0.9f;
    static constexpr float TOP_UP_DETOUR = 6.f;  // metres a pickup may add to the straight way
    static constexpr float TOP_UP_RADIUS = 8.f;  // metres: a pickup this near is taken whichever way
    static constexpr float WAIT_RADIUS = 10.f;   // metres: a group this near that brings the colour back is waited at
    static constexpr float AHEAD_SLACK = 3.f;    // metres a pickup may lie farther from the goal and count as ahead

    Autopilot() = default;
    Autopilot(const Autopilot&) = delete;

    /// The source the finger's touches are fed to (not owned; it outlives the scene).
    void SetInput(engine::InjectedInputSource* source) { input = source; }

    /// While on, the finger stays up (a button is being pressed on the screen meanwhile).
    void HoldOff(bool on) { holdOff = on; }

    enum class GoalKind { NONE, WIN, SOCKET, PICKUP, GATE };
    GoalKind CurrentGoal() const { return goal; }

protected:
    void OnFrame() override;

private:
    bool Bind();
    bool RaceOn(Character*& racer) const;
    static constexpr int NO_STEP = 1 << 30;

    // What a plan starts from.
    struct Situation {
        bool holding = false;     // a cable in hand
        float reach = 0.f;        // of the cable, margin taken off
        engine::Vector3 me{0.f};
        engine::Vector3 anchor{0.f};  // the held socket, or the racer when free
        int nextStep = NO_STEP;   // lowest step above the last one held with a free socket
        engine::Vector3 ahead{0.f};   // what the cable must reach next
    };

    void Plan(Character& racer);
    // The plan's steps in order; each sets the goal and says whether it found one.
    bool PlanGate(const Character& racer, Situation& at);
    bool PlanWin(const Situation& at);
    /// Aims at the nearest free socket reachable without crossing a closed door.
    bool PlanFetchCable(const Situation& at);
    bool PlanSocket(const Situation& at, bool withinReach);
    /// The pickup within the cable's reach that lies nearest what the cable must reach next;
    /// unless `anyWay`, none far behind the racer.
    bool PlanPickup(const Character& racer, const Situation& at, bool anyWay);
    /// Whether dropping the cable and walking on free is a way to the next step.
    bool CanWalkFree(const Situation& at) const;
    /// A pickup not far behind; else, with the racer's colour about to come back in a group close
    /// by, standing there for it (goal NONE); else any pickup within reach.
    bool PlanPickupOrWait(const Character& racer, const Situation& at);
    bool PlanWalkFree(const Situation& at);
    /// Turns the goal into a pickup on the way to it when the cable reaches the goal only just.
    bool PlanTopUp(const Character& racer, const Situation& at);
    /// Takes `point` as the goal when `walk` beats `best` (which it then becomes).
    bool Aim(GoalKind kind, const engine::Vector3& point, float walk, float& best);
    void ListCourse(Section& section);
    /// The first closed door whose leaf a segment of `route` crosses, or null.
    const Door* ClosedDoorOn(const engine::NavMeshPath& route) const;
    /// Walking distance along a complete navigation path; infinite when there is none.
    float WalkLength(const engine::Vector3& from, const engine::Vector3& to);
    void Steer(Character& racer);
    void Finger(const engine::Vector2* direction);  // null: hold still at the centre
    void LiftFinger();

    engine::InjectedInputSource* input = nullptr;
    engine::Ref<CoreController> core;

    // The course of the current section, listed once per section.
    engine::Ref<Section> listedSection;
    std::vector<engine::Ref<NewAnchorTrigger>> sockets;
    std::vector<engine::Ref<engine::Component>> winSockets;  // door sockets marked as the win
    std::vector<engine::Ref<engine::Component>> winVolumes;
    std::vector<engine::Ref<Door>> doors;
    std::vector<engine::Ref<DoorTrigger>> doorSockets;  // the others: they open doors
    std::vector<engine::Ref<PickupsUpdater>> pickupGroups;

    GoalKind goal = GoalKind::NONE;
    engine::Vector3 goalPoint{0.f};
    engine::Ref<NewAnchorTrigger> goalSocket;
    engine::Ref<PickupLength> goalPickup;
    engine::Ref<DoorTrigger> goalDoor;
    engine::Ref<NewAnchorTrigger> plannedWith;  // the socket held when the plan was made
    int lastHeldStep = -2;                      // step of the last socket held; -2: none yet
    bool wantDrop = false;
    bool goalNeedsCable = false;
    bool gateAhead = false;  // a closed door lies between the racer and what it must reach next
    float reachCap = std::numeric_limits<float>::max();  // what the held cable was found to give
    float cappedAtLength = 0.f;                 // the cable's length when reachCap was found
    engine::Ref<NewAnchorTrigger> cappedSocket;  // and the socket it came from
    double nextPlanAt = 0.0;
    double progressAt = 0.0;         // game time of the last progress check
    float checkpointDistance = 0.f;  // distance to the goal at that check
    int heldChecks = 0;              // checks in a row that found the racer held back

    engine::NavMeshPath path;     // to the goal, followed corner by corner
    size_t nextCorner = 0;
    engine::NavMeshPath scratch;  // reach and walking-distance queries
    bool pressed = false;
    bool holdOff = false;
    int releasedFrames = 0;       // frames since the finger lifted
};

}  // namespace app
