#pragma once
// A computer opponent's steering: the component on an opponent's root, next to its Character and
// Walker. It cycles through a list of states, each held for a time drawn from the global random
// generator, and steers the walker from corner to corner of a navigation path:
//
//   SeekEnd     walk to a free socket of the elimination step after the one held (after the
//               last one taken, when its cable went into a door socket; chosen uniformly among
//               those the navigation mesh fully leads to, if any), or to the section's end when
//               there is none (nor any socket taken yet); the moment that socket carries a cable
//               (another racer took it, or this one did) the choice is made again, so a rival
//               never stands at a socket it lost while its cable winds it back. With a cable
//               in hand it counts only the sockets (or the end) its cable reaches along the
//               navigation path from its socket; when none is, it heads for the nearest one by
//               way of a pickup of its colour within reach: one close by first, else the one
//               nearest that goal, else one that came back under its feet (it steps out and in
//               again; none far behind while its colour is about to come back in a group close
//               by: it stands there for it), and chooses again once it has it. A
//               cable that reaches only just (beyond TOP_UP_SHARE of its reach) is lengthened at
//               the pickups close by first, and a pickup a short step off the way is taken on
//               the way whatever the cable. Walking there without getting nearer (its best
//               walking distance left does not shrink, whichever way it moves) on a taut cable,
//               or stopped short of the goal: a cable far longer than the way back to its
//               socket is caught round something, and the racer stands WIND_IN_TIME seconds so
//               that the cable winds in and pulls it free; held a few steps short
//               (STRAIGHTEN_SHORTFALL), it first winds in as long, once for that socket and
//               that length, so that the cable lies straighter, and tries again; otherwise it
//               takes what the cable gave there as its reach, for that socket and that length,
//               and chooses again; held once more, it winds in, and chooses again;
//   SeekPickup  walk to the best pickup of its own colour: of the three nearest in a straight
//               line, the one with the shortest complete navigation path. On a cable, the
//               pickups ahead (towards what the cable must reach next) and within its reach
//               come first; with none, a cable that reaches its goal keeps the way it was on
//               (towards the goal, if that way led to a pickup gone meanwhile), one whose colour
//               is about to come back close by waits for it, and a short one goes back for any.
//               Without a cable (it went into a door socket), none whose path runs through a
//               gate, open or shut: shut behind it, the gate would leave it far from a cable;
//   Rewind      stand still, so that the cable winds in and pulls the racer back towards its
//               socket; while the racer is still too far from it (beyond
//               percentageOfRewindDistanceBeforeMoving x maxRopeSize), the rewind goes on past
//               its drawn time, by at most 5 seconds, unless the cable cannot pull it (held
//               against a wall or a shut door: Character::IsCableHeldBack).
//
// Sockets, door sockets and pickups are taken on contact by the Character, as for the player;
// the opponent never drops its cable. Doors are not in the navigation mesh: an opponent without
// a cable (it plugged it into a gate's socket, and the gate shut again before it got through)
// that finds a shut door on its way fetches a cable from the nearest free socket on its side
// first. On the first levels the core controller holds opponents back (SetWinCondition): once
// one has taken endIdxNotToBeReached sockets it seeks pickups instead of the end and stands where
// it is (parked: out of the race), and a held-back opponent never walks to the end at all, so it
// cannot reach the win.
//
// Since timeToUpdatePath starts at 0, the first frame of a race changes state at once, from
// index 0 to index 1: with the default cycle an opponent begins by seeking a pickup, then
// rewinds, then seeks the end.
//
// Outside the started state, or once eliminated, the walker is stopped every frame and nothing
// else happens. Path queries write into paths owned here, whose capacity is kept, so following
// and recomputing paths allocates nothing once the scratch lists have grown.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "engine/core/Json.h"
#include "engine/core/Math.h"
#include "engine/core/Object.h"
#include "engine/nav/NavMeshPath.h"
#include "game/core/CoreBehaviour.h"

class Character;
class Door;
class NewAnchorTrigger;
class PickupLength;
class PickupsUpdater;
class Section;

class AI : public CoreBehaviour {
public:
    enum class State : std::int32_t { SeekEnd = 0, SeekPickup = 1, Rewind = 2 };

    /// How long one state lasts: drawn uniformly between min and max seconds (both included).
    struct Durations {
        Durations() = default;
        Durations(float minSeconds, float maxSeconds) : min(minSeconds), max(maxSeconds) {}

        /// One draw from the global random generator.
        float GetRandomValue() const;
        float Min() const { return min; }
        float Max() const { return max; }

        template <class V> void Visit(V& v) {
            v("min", min);
            v("max", max);
        }

    private:
        float min = 0.f;  // seconds
        float max = 0.f;  // seconds
    };

    /// Beyond this many seconds past its drawn end a rewind ends even when the racer is still far.
    static constexpr float REWIND_HOLD_LIMIT = 5.f;
    /// Path corners nearer than this (3D) count as reached.
    static constexpr float CORNER_REACHED_DISTANCE = 0.4f;
    /// How many of the nearest pickups (straight line) get a navigation query.
    static constexpr int PICKUP_CANDIDATES = 3;
    /// A pickup no more than this farther from the racer's goal than the racer is lies ahead.
    static constexpr float AHEAD_SLACK = 3.f;
    /// Metres a pickup between a racer on a cable and its goal may add to the straight way there
    /// and still be fetched on the way.
    static constexpr float DETOUR_LIMIT = 4.f;
    /// Metres from a racer within which a pickup group about to show its colour again keeps it
    /// from walking back for another.
    static constexpr float RESPAWN_WAIT_RADIUS = 10.f;
    /// A cable whose way to its socket takes more than this share of its reach is lengthened at
    /// the pickups near the racer first.
    static constexpr float TOP_UP_SHARE = 0.95f;
    /// Metres from the racer, any way, within which it tops its cable up.
    static constexpr float TOP_UP_RADIUS = 8.f;
    /// Metres a racer steps out of a pickup that came back under its feet before it walks in again.
    static constexpr float STEP_OFF_DISTANCE = 1.8f;
    /// Corners the route scratch list holds before the race (paths rarely have more).
    static constexpr std::size_t ROUTE_CAPACITY = 16;
    /// Game seconds between looks, while waiting for a pickup to come back.
    static constexpr float WAIT_CHECK_INTERVAL = 0.25f;
    /// How many of the nearest free sockets (straight line) a racer without a cable considers.
    static constexpr int CABLE_CANDIDATES = 4;
    /// Game seconds between checks, while walking without a cable, for a gate that closed ahead.
    static constexpr float DOOR_CHECK_INTERVAL = 0.5f;
    /// A socket is taken from this far (its volume), so the cable need not reach its centre.
    static constexpr float SOCKET_REACH = 0.9f;
    /// A pickup nearer than this is one the racer stands in: entering it is what takes it.
    static constexpr float PICKUP_UNDERFOOT = 1.1f;
    /// Game seconds over which a racer walking to its socket must close in, or count as held.
    static constexpr float HELD_CHECK_INTERVAL = 1.f;
    /// Metres it must close in by over HELD_CHECK_INTERVAL.
    static constexpr float HELD_CLOSE_IN = 1.f;
    /// A cable within this much (units) of the racer's length, and as long as its rest length, is taut.
    static constexpr float TAUT_SLACK = 0.3f;
    /// A taut cable longer than CAUGHT_SHARE x the way back to its socket + CAUGHT_SLACK is caught
    /// round something (a post it walked past, the pickups it zigzagged between), not short.
    static constexpr float CAUGHT_SHARE = 1.2f;
    static constexpr float CAUGHT_SLACK = 2.f;
    /// Game seconds a racer held twice running stands still to wind its cable in.
    static constexpr float WIND_IN_TIME = 1.5f;
    /// A racer held on a taut cable no farther than this (metres) from its goal first stands
    /// WIND_IN_TIME seconds, so that the cable winds in straighter, and tries again.
    static constexpr float STRAIGHTEN_SHORTFALL = 6.f;

    engine::Ref<Character> charac;  // the opponent's racer

private:
    // Indexed by the State value: SeekEnd, SeekPickup, Rewind. Long enough to walk a whole cable
    // to the next socket and to chain a few pickups; a short rewind. The pack's opponent template
    // sets its own (a longer SeekEnd, shorter pickups).
    std::vector<Durations> stateDurations{Durations(8.f, 12.f), Durations(5.f, 8.f), Durations(0.5f, 1.f)};
    float percentageOfRewindDistanceBeforeMoving = 0.2f;  // fraction of the racer's maxRopeSize
    std::int32_t endIdxNotToBeReached = -1;  // sockets taken at which the end is no longer sought; -1 never
    std::vector<State> states{State::SeekEnd, State::SeekPickup, State::Rewind};  // the cycle

public:
    /// Whether the opponent is held back this level: on level index 0 or 1 it stops seeking the
    /// end once it has taken `transitionNb` + 1 sockets; on later levels nothing changes.
    void SetWinCondition(std::int64_t currentLevelIdx, std::int32_t transitionNb);

    /// Steers the walker towards the next corner of the path (a parked racer stands): corners nearer than
    /// CORNER_REACHED_DISTANCE are dropped first; with none left the walker stops. Full input
    /// strength, at the opponents' top speed with a cable in place (rope set and canLoseRope) or
    /// without one.
    void UpdateDirection();

    /// The corners still to walk, nearest first.
    std::span<const engine::Vector3> Path() const;
    /// Replaces the corners still to walk (a hand-made route, e.g. for tools); the next path
    /// update replaces them in turn.
    void SetPath(std::span<const engine::Vector3> corners);

    /// Whether `c` is held back this level and has taken the socket count it must not pass: it
    /// stands from then on (UpdateDirection), while its states go on.
    bool IsParked(const Character& c) const;

    State CurrentState() const;
    std::int32_t CurrentStateIndex() const { return currentStateIndex; }
    /// Game time (seconds) at which the current state ends.
    double TimeToUpdatePath() const { return timeToUpdatePath; }
    std::int32_t EndIdxNotToBeReached() const { return endIdxNotToBeReached; }
    /// The pickup the current path leads to, or null.
    PickupLength* CurrentPickupTarget() const;
    /// The socket the current path leads to (seeking the end), or null.
    NewAnchorTrigger* CurrentSocketTarget() const;
    const std::vector<Durations>& StateDurations() const { return stateDurations; }

    template <class V> void Visit(V& v) {
        v("charac", charac);
        v("stateDurations", stateDurations);
        v("percentageOfRewindDistanceBeforeMoving", percentageOfRewindDistanceBeforeMoving);
        v("states", states);
    }

protected:
    void OnFrame() override;

private:
    void StopWalker();
    /// The path for the current state (Rewind: the walker stops, the path stays).
    void UpdatePath();
    void ReserveScratch();
    void SeekPickup();
    void SeekEnd();
    /// Fills freeSockets with the sockets of `step` without a cable, keeping only those with a
    /// complete path from `at` when there is any such.
    /// Lists the current section's doors and sockets, once per section.
    void ListCourse();
    /// Aims the path at the nearest free socket reachable without crossing a closed door;
    /// false, path unchanged, when there is none.
    bool FetchCable(const engine::Vector3& at);
    /// How far from its socket the racer's cable gets it (a socket's volume included).
    float CableReach(const Character& c) const;
    /// What the racer's cable must reach next: the nearest free socket (straight line from the held
    /// one) of the next step, else the section's end; none without a held socket and cable.
    std::optional<engine::Vector3> CableGoal(const Character& c);
    /// `at` followed by `corners`, in the route scratch list (valid until its next use).
    std::span<const engine::Vector3> RouteFrom(const engine::Vector3& at, std::span<const engine::Vector3> corners);
    /// Walking distance from `at` along the corners still to walk.
    float PathLeft(const engine::Vector3& at) const;
    /// Whether the racer's cable is paid out in full and stretched: it gives no more.
    static bool IsCableTaut(const Character& c);
    /// Whether a taut cable is far longer than `need`, the way back to its socket.
    static bool IsCableCaught(const Character& c, float need);
    /// Length of the navigation path from `from` to `to` (infinite without a complete one).
    float CableNeed(const engine::Vector3& from, const engine::Vector3& to);
    /// Aims the path at a pickup of the racer's colour that its cable (from `socketAt`) reaches,
    /// towards `goal`; false, path unchanged, when there is none.
    bool PickupOnTheWay(const Character& c, const engine::Vector3& socketAt, const engine::Vector3& goal,
                        const engine::Vector3& at);
    /// Fills `candidates` with the takeable pickups of the racer's colour within a straight line
    /// of `reach` from `socketAt` to which `score` (position -> optional score) gives a score.
    template <class Score>
    void GatherPickups(const Character& c, const engine::Vector3& socketAt, float reach, const Score& score);
    /// Aims the path at the best scored of `candidates` (lowest first, of the first
    /// PICKUP_CANDIDATES) that the cable reaches from `socketAt` along the navigation path and
    /// that has a complete path from `at`; false, path unchanged, when none.
    bool AimAtBestPickup(const engine::Vector3& socketAt, const engine::Vector3& at, float reach);
    /// Aims the path at the nearest pickup of the racer's colour within TOP_UP_RADIUS of `at`
    /// and within the cable's reach of `socketAt`; false, path unchanged, when there is none.
    bool TopUp(const Character& c, const engine::Vector3& socketAt, const engine::Vector3& at);
    /// With a pickup of the racer's colour under its feet (it came back there just after the racer
    /// took one, and only entering a pickup takes it) that the cable reaches from `socketAt`: steps
    /// STEP_OFF_DISTANCE out of it and back in; false, path unchanged, when there is none.
    bool StepBackInto(const Character& c, const engine::Vector3& socketAt, const engine::Vector3& at);
    /// With the racer's colour about to come back near it (ColourComesBackNear), stands to wait
    /// for it and looks again every WAIT_CHECK_INTERVAL; false, path unchanged, otherwise.
    bool WaitForPickup(const Character& c, const engine::Vector3& socketAt, const engine::Vector3& at);
    /// Whether a pickup group within RESPAWN_WAIT_RADIUS of `at`, and within the cable's reach of
    /// `socketAt`, has one of the racer's colour waiting to be shown again.
    bool ColourComesBackNear(const Character& c, const engine::Vector3& socketAt, const engine::Vector3& at);
    /// Aims the path at the nearest pickup of the racer's colour that lies between it and `goal`,
    /// no more than DETOUR_LIMIT off the straight way and within its cable's reach; false, path
    /// unchanged, when there is none.
    bool PickupBeside(const Character& c, const engine::Vector3& socketAt, const engine::Vector3& goal,
                      const engine::Vector3& at);
    void ListFreeSockets(const std::vector<engine::Ref<NewAnchorTrigger>>& step, const engine::Vector3& at);
    /// Seconds the state `s` lasts this time; 0, with one error, when no duration is listed for it.
    float DrawDuration(State s);
    bool IsRaceRunning() const;
    /// The section the racer's core controller plays, or null (no racer, no core, no level).
    const Section* RaceSection() const;

    engine::NavMeshPath path;     // the current path; corners before nextCorner are reached
    std::size_t nextCorner = 0;
    double timeToUpdatePath = 0.0;  // game time (s) at which the current state ends
    std::int32_t currentStateIndex = 0;
    engine::Ref<PickupLength> currentPickupTarget;
    // The socket the SeekEnd path leads to; socketTargetChosen tells "none chosen" from "chosen,
    // since destroyed".
    engine::Ref<NewAnchorTrigger> currentSocketTarget;
    bool socketTargetChosen = false;
    double nextDoorCheckAt = 0.0;  // game time
    // Held at the taut end: what the cable was found to give, for that socket and that length.
    // Straightened once already, for that socket and that length.
    engine::Ref<NewAnchorTrigger> straightenedSocket;
    float straightenedLength = 0.f;
    engine::Ref<NewAnchorTrigger> reachCapSocket;
    float reachCapLength = 0.f;
    float reachCap = 0.f;
    double nextHeldCheckAt = 0.0;  // game time
    float bestPathLeft = 0.f;       // least walking distance left to the path's end at a check
    int heldInARow = 0;             // checks in a row that found the racer held
    double windInUntil = 0.0;       // game time; 0 when not winding in
    bool waitingForPickup = false;  // standing by a group for its colour to come back
    double nextWaitCheckAt = 0.0;   // game time of the next look while waiting

    // The doors and sockets of the section listed last.
    engine::Ref<Section> listedSection;
    std::vector<engine::Ref<Door>> doors;
    std::vector<engine::Ref<NewAnchorTrigger>> allSockets;
    std::vector<engine::Ref<PickupsUpdater>> pickupGroups;

    // Scratch, reused by every path update.
    struct Candidate {
        float distanceSquared;  // or another score: lower is better
        std::size_t order;  // scene order: ties keep it
        PickupLength* pickup;
    };
    engine::NavMeshPath query;
    std::vector<Candidate> candidates;
    std::vector<NewAnchorTrigger*> freeSockets;
    struct SocketCandidate {
        float distanceSquared;
        std::size_t order;
        NewAnchorTrigger* socket;
    };
    std::vector<SocketCandidate> socketCandidates;
    std::vector<engine::Vector3> route;
    bool warnedNoDurations = false;
    bool warnedNoStates = false;
};

/// The states by name in templates ("SeekEnd", ...); numbers work too.
template <>
struct engine::EnumNames<AI::State> {
    static constexpr std::pair<const char*, AI::State> VALUES[] = {
        {"SeekEnd", AI::State::SeekEnd}, {"SeekPickup", AI::State::SeekPickup}, {"Rewind", AI::State::Rewind}};
};
