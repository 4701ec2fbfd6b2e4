#include "app/Autopilot.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "engine/core/Scene.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Time.h"
#include "engine/nav/NavMesh.h"
#include "engine/platform/Input.h"
#include "game/core/CoreController.h"
#include "game/core/CoreDef.h"
#include "game/levels/Section.h"
#include "game/race/Character.h"
#include "engine/physics/BoxCollider.h"
#include "game/race/Door.h"
#include "game/race/DoorTrigger.h"
#include "game/race/JoystickController.h"
#include "game/race/NewAnchorTrigger.h"
#include "game/race/PickupLength.h"
#include "game/race/PickupsUpdater.h"
#include "game/race/Player.h"
#include "game/race/WinTrigger.h"

namespace app {

using engine::Vector2;
using engine::Vector3;

namespace {

constexpr float INF = std::numeric_limits<float>::max();

float Flat(const Vector3& a, const Vector3& b) { return glm::length(Vector2(a.x - b.x, a.z - b.z)); }

Vector3 At(const engine::Component& c) { return c.GetTransform().Position(); }

}  // namespace

bool Autopilot::Bind() {
    if (core.Get()) return true;
    if (engine::Scene* scene = GetScene()) core = scene->Find<CoreController>();
    return core.Get() != nullptr;
}

bool Autopilot::RaceOn(Character*& racer) const {
    racer = core->PlayerCharacter();
    return core->GameStateMachine.CurrentState() == &core->GS_STARTED && racer && racer->isAlive && !racer->Won() &&
           core->CurrentSection();
}

void Autopilot::ListCourse(Section& section) {
    listedSection = &section;
    sockets.clear();
    winSockets.clear();
    winVolumes.clear();
    std::vector<NewAnchorTrigger*> foundSockets;
    section.GetSceneObject().FindAllInDescendants<NewAnchorTrigger>(foundSockets);
    for (NewAnchorTrigger* s : foundSockets) sockets.emplace_back(s);
    std::vector<DoorTrigger*> doorsFound;
    section.GetSceneObject().FindAllInDescendants<DoorTrigger>(doorsFound);
    for (DoorTrigger* d : doorsFound)
        if (d->winTrigger) winSockets.emplace_back(d);
    std::vector<Door*> foundDoors;
    section.GetSceneObject().FindAllInDescendants<Door>(foundDoors);
    doors.clear();
    for (Door* d : foundDoors) doors.emplace_back(d);
    doorSockets.clear();
    for (DoorTrigger* d : doorsFound)
        if (!d->winTrigger) doorSockets.emplace_back(d);
    std::vector<WinTrigger*> volumes;
    section.GetSceneObject().FindAllInDescendants<WinTrigger>(volumes);
    for (WinTrigger* w : volumes) winVolumes.emplace_back(w);
    std::vector<PickupsUpdater*> groups;
    section.GetSceneObject().FindAllInDescendants<PickupsUpdater>(groups);
    pickupGroups.clear();
    for (PickupsUpdater* g : groups) pickupGroups.emplace_back(g);
    goal = GoalKind::NONE;
    lastHeldStep = -2;
    nextPlanAt = 0.0;
}

float Autopilot::WalkLength(const Vector3& from, const Vector3& to) {
    if (!engine::NavMesh::CalculatePath(from, to, engine::NAV_ALL_AREAS, scratch) ||
        scratch.Status() != engine::NavMeshPathStatus::COMPLETE)
        return INF;
    return scratch.Length() + Flat(scratch.Corners().back(), to);
}

bool Autopilot::Aim(GoalKind kind, const Vector3& point, float walk, float& best) {
    if (walk >= best) return false;
    best = walk;
    goal = kind;
    goalPoint = point;
    return true;
}

void Autopilot::Plan(Character& racer) {
    const double now = engine::Time::GameTime();
    nextPlanAt = now + PLAN_INTERVAL;
    NewAnchorTrigger* held = racer.currentAnchor.Get();
    if (held) lastHeldStep = held->eliminationStep;
    Situation at;
    at.holding = held && racer.rope.Get();
    // What a cable was found to give holds for its socket and its length, also after the cable
    // was let go and the same socket taken again.
    if ((held && held != cappedSocket.Get()) || racer.maxRopeSize != cappedAtLength) reachCap = INF;
    cappedAtLength = racer.maxRopeSize;
    at.reach = std::min(racer.maxRopeSize * REACH_MARGIN, reachCap);
    plannedWith = held;
    at.me = At(racer);
    at.anchor = held ? At(*held) : at.me;
    // The next step: the lowest one above the last step held that still has a free socket.
    at.nextStep = NO_STEP;
    for (const auto& s : sockets)
        if (const NewAnchorTrigger* a = s.Get(); a && a->CanBeTaken() && a->eliminationStep > lastHeldStep)
            at.nextStep = std::min(at.nextStep, a->eliminationStep);

    // What the cable must reach next: the nearest free socket of the next step, or a win socket.
    at.ahead = at.anchor;
    float nearestAhead = INF;
    for (const auto& s : sockets)
        if (const NewAnchorTrigger* a = s.Get(); a && a->CanBeTaken() && a->eliminationStep == at.nextStep)
            if (const float d = Flat(at.anchor, At(*a)); d < nearestAhead) nearestAhead = d, at.ahead = At(*a);
    if (at.nextStep == NO_STEP) {
        for (const auto& w : winSockets)
            if (w.Get())
                if (const float d = Flat(at.anchor, At(*w)); d < nearestAhead) nearestAhead = d, at.ahead = At(*w);
        for (const auto& v : winVolumes)
            if (v.Get())
                if (const float d = Flat(at.anchor, At(*v)); d < nearestAhead) nearestAhead = d, at.ahead = At(*v);
    }

    const GoalKind before = goal;
    const Vector3 beforePoint = goalPoint;
    goal = GoalKind::NONE;
    goalSocket = nullptr;
    goalPickup = nullptr;
    goalDoor = nullptr;
    wantDrop = false;
    goalNeedsCable = false;
    gateAhead = false;
    const bool planned = PlanGate(racer, at) || (at.nextStep == NO_STEP && PlanWin(at)) || PlanSocket(at, true) ||
                         (CanWalkFree(at) ? PlanPickup(racer, at, false) : PlanPickupOrWait(racer, at)) ||
                         PlanWalkFree(at);
    if (!planned) return;
    // A cable that reaches only just is topped up at the pickups it passes on the way.
    if (at.holding && !wantDrop && (goal == GoalKind::SOCKET || goal == GoalKind::WIN || goal == GoalKind::GATE))
        PlanTopUp(racer, at);
    if (goal != before || Flat(goalPoint, beforePoint) > 0.01f) {
        checkpointDistance = Flat(at.me, goalPoint);
        progressAt = now;
    }
    if (goal == GoalKind::NONE || !engine::NavMesh::CalculatePath(at.me, goalPoint, engine::NAV_ALL_AREAS, path)) path.Clear();
    nextCorner = 1;
}

const Door* Autopilot::ClosedDoorOn(const engine::NavMeshPath& route) const {
    return FirstClosedDoorOn(route.Corners(), doors);
}

bool Autopilot::PlanGate(const Character& racer, Situation& at) {
    if (!engine::NavMesh::CalculatePath(at.me, at.ahead, engine::NAV_ALL_AREAS, scratch)) return false;
    const Door* door = ClosedDoorOn(scratch);
    if (!door) return false;
    // Whether or not its socket takes this cable now (a cable just laid has no colour yet), the
    // cable is what opens the door: it is not let go.
    gateAhead = true;
    // The nearest empty socket of that door that would take the cable.
    DoorTrigger* opener = nullptr;
    float nearest = INF;
    for (const auto& d : doorSockets) {
        DoorTrigger* socket = d.Get();
        if (!socket || socket->AttachedAnchor()) continue;
        if (std::none_of(socket->doors.begin(), socket->doors.end(), [&](const auto& x) { return x.Get() == door; })) continue;
        if (at.holding && !socket->CanAccept(racer.rope.Get())) continue;
        if (const float d2 = Flat(at.me, At(*socket)); d2 < nearest) nearest = d2, opener = socket;
    }
    if (!opener) return false;
    if (!at.holding) return PlanFetchCable(at);  // the door takes a cable
    // The cable must reach the door, not what lies behind it.
    at.ahead = At(*opener);
    if (WalkLength(at.anchor, at.ahead) > at.reach && PlanPickupOrWait(racer, at)) return true;
    goal = GoalKind::GATE;
    goalPoint = At(*opener);
    goalDoor = opener;
    goalNeedsCable = true;
    return true;
}

bool Autopilot::PlanFetchCable(const Situation& at) {
    // The nearest free socket on this side of every closed door, whatever its step (a socket
    // behind a shut gate cannot be walked to).
    float best = INF;
    for (const auto& s : sockets)
        if (NewAnchorTrigger* a = s.Get(); a && a->CanBeTaken()) {
            const float walk = WalkLength(at.me, At(*a));
            if (walk < best && !ClosedDoorOn(scratch) && Aim(GoalKind::SOCKET, At(*a), walk, best)) goalSocket = a;
        }
    return best < INF;
}

bool Autopilot::PlanWin(const Situation& at) {
    float best = INF;
    // A win volume needs no cable: one that does not reach it is let go. One behind a shut
    // door (the finish doors open with the win socket) is no way in.
    for (const auto& v : winVolumes) {
        if (!v.Get()) continue;
        const float walk = WalkLength(at.me, At(*v));
        if (walk < best && !ClosedDoorOn(scratch) && Aim(GoalKind::WIN, At(*v), walk, best))
            wantDrop = at.holding && WalkLength(at.anchor, At(*v)) > at.reach;
    }
    // A win socket takes the cable, so the cable must reach it.
    for (const auto& w : winSockets)
        if (w.Get() && at.holding && WalkLength(at.anchor, At(*w)) <= at.reach &&
            Aim(GoalKind::WIN, At(*w), WalkLength(at.me, At(*w)), best)) {
            wantDrop = false;
            goalNeedsCable = true;
        }
    return best < INF;
}

bool Autopilot::PlanSocket(const Situation& at, bool withinReach) {
    float best = INF;
    for (const auto& s : sockets) {
        NewAnchorTrigger* a = s.Get();
        if (!a || !a->CanBeTaken() || a->eliminationStep != at.nextStep) continue;
        if (withinReach && at.holding && WalkLength(at.anchor, At(*a)) > at.reach) continue;
        if (Aim(GoalKind::SOCKET, At(*a), WalkLength(at.me, At(*a)), best)) goalSocket = a;
    }
    return best < INF;
}

bool Autopilot::CanWalkFree(const Situation& at) const {
    // Past the last step only the win is left, and a win socket takes a cable; before a closed
    // gate the cable is what opens it.
    return !gateAhead && !(at.nextStep == NO_STEP && !winSockets.empty());
}

bool Autopilot::PlanPickupOrWait(const Character& racer, const Situation& at) {
    if (PlanPickup(racer, at, false)) return true;
    // A taken pickup comes back in its group a moment later: with the racer's colour about to come
    // back close by, it waits there rather than walk far back for another.
    for (const auto& ref : pickupGroups) {
        const PickupsUpdater* g = ref.Get();
        if (!g || Flat(At(*g), at.me) > WAIT_RADIUS) continue;
        const std::vector<std::string>& waiting = g->FreeColors();
        if (std::find(waiting.begin(), waiting.end(), racer.color) == waiting.end()) continue;
        goal = GoalKind::NONE;
        goalPoint = at.me;
        return true;
    }
    return PlanPickup(racer, at, true);
}

bool Autopilot::PlanPickup(const Character& racer, const Situation& at, bool anyWay) {
    if (!at.holding || !listedSection.Get()) return false;
    float best = INF;
    for (const auto& p : listedSection->pickups) {
        PickupLength* pickup = p.Get();
        if (!pickup || !pickup->CanBeTaken() || !pickup->color.Get() || pickup->color->color != racer.color) continue;
        // A pickup is taken on entering it: one that came back under the racer's feet is not
        // taken by standing on it.
        const float near = Flat(at.me, At(*pickup));
        if (near < PICKUP_UNDERFOOT) continue;
        // Far back is no way on when walking free is one: letting go of the cable and walking
        // to the next step's socket beats walking the whole way back and again.
        if (!anyWay && near > TOP_UP_RADIUS && Flat(At(*pickup), at.ahead) > Flat(at.me, at.ahead) + AHEAD_SLACK) continue;
        if (WalkLength(at.anchor, At(*pickup)) > at.reach) continue;
        // Forward first, and not too far out of the way.
        const float score = Flat(At(*pickup), at.ahead) + 0.5f * Flat(at.me, At(*pickup));
        if (Aim(GoalKind::PICKUP, At(*pickup), score, best)) goalPickup = pickup;
    }
    return best < INF;
}

bool Autopilot::PlanTopUp(const Character& racer, const Situation& at) {
    if (!listedSection.Get()) return false;
    const float need = WalkLength(at.anchor, goalPoint);
    if (need <= at.reach * TOP_UP_SHARE) return false;
    const float straight = Flat(at.me, goalPoint);
    float best = INF;
    PickupLength* chosen = nullptr;
    for (const auto& p : listedSection->pickups) {
        PickupLength* pickup = p.Get();
        if (!pickup || !pickup->CanBeTaken() || !pickup->color.Get() || pickup->color->color != racer.color) continue;
        const Vector3 there = At(*pickup);
        const float near = Flat(at.me, there);
        if (near < PICKUP_UNDERFOOT) continue;
        // Close by, whichever way (taken ones come back in their group a moment later), or on
        // the way: between the racer and its goal, a short step aside.
        const bool onTheWay = Flat(there, goalPoint) < straight && near + Flat(there, goalPoint) - straight <= TOP_UP_DETOUR;
        if (near > TOP_UP_RADIUS && !onTheWay) continue;
        if (near >= best || WalkLength(at.anchor, there) > at.reach) continue;
        best = near;
        chosen = pickup;
    }
    if (!chosen) return false;
    goal = GoalKind::PICKUP;
    goalPoint = At(*chosen);
    goalPickup = chosen;
    goalSocket = nullptr;
    goalDoor = nullptr;
    goalNeedsCable = false;
    return true;
}

bool Autopilot::PlanWalkFree(const Situation& at) {
    if (at.nextStep == NO_STEP) {
        // Keep a cable the win socket needs: walk towards it as far as it goes (a pickup may
        // still turn up on the way). Without one, fetch one first.
        if (!at.holding && !winSockets.empty()) return PlanFetchCable(at);
        for (const auto& w : winSockets)
            if (w.Get()) {
                goal = GoalKind::WIN;
                goalPoint = At(*w);
                goalNeedsCable = true;
                return true;
            }
        return false;
    }
    if (!PlanSocket(at, false)) return false;
    // A cable let go before a closed gate is the one thing that would open it.
    wantDrop = at.holding && !gateAhead;
    return true;
}

void Autopilot::LiftFinger() {
    if (!pressed) return;
    input->Release();
    pressed = false;
    releasedFrames = 0;
}

void Autopilot::Finger(const Vector2* direction) {
    const Vector2 screen = input->ScreenSize();
    if (!pressed) {
        input->Press(Vector2(screen.x * 0.5f, screen.y * 0.5f));
        pressed = true;
        return;
    }
    Player* player = core->CurrentPlayer();
    const JoystickController* stick = player ? player->joystick.Get() : nullptr;
    const Vector2 centre = stick ? stick->refMouse() : Vector2(screen.x * 0.5f, screen.y * 0.5f);
    const float full = (stick ? stick->maxScreenRatio : 0.15f) * screen.y;
    Vector2 finger = centre;
    if (direction && glm::length(*direction) > 1e-4f) finger += glm::normalize(*direction) * full;
    input->MoveTo(finger);
}

void Autopilot::Steer(Character& racer) {
    const Vector3 me = At(racer);
    const double now = engine::Time::GameTime();
    const float d = Flat(me, goalPoint);
    if (now - progressAt >= STUCK_TIME) {
        // Held back (a taut cable, a racer in the way): give up the cable unless the win needs it.
        const CoreDef* def = core->def.Get();
        const float expected = SLOW_SHARE * (def ? def->player.maxMoveSpeed : 5.f) * STUCK_TIME;
        if (d > 1.f && checkpointDistance - d < expected) {
            ++heldChecks;
            const bool cableWanted = (goalNeedsCable || gateAhead) && heldChecks < HELD_CHECKS_BEFORE_ANY_DROP;
            if (racer.rope.Get() && !cableWanted) wantDrop = true;
            // The cable gives no more than this here, whatever its length says: plan with it.
            if (NewAnchorTrigger* held = racer.currentAnchor.Get()) {
                reachCap = WalkLength(At(*held), me);
                cappedSocket = held;
            }
            nextPlanAt = now;
        } else {
            heldChecks = 0;
        }
        progressAt = now;
        checkpointDistance = d;
    }

    // Let go only once out of the held socket's volume: a free racer still inside takes it again.
    const NewAnchorTrigger* held = racer.currentAnchor.Get();
    if (wantDrop && racer.rope.Get() && !(held && Flat(me, At(*held)) < DROP_CLEARANCE)) {
        LiftFinger();
        return;
    }
    if (!pressed) {
        // After a drop, touch again only once the cable is gone: a new touch would take the
        // wish to drop it back.
        if (racer.rope.Get() && ++releasedFrames < 30) return;
        wantDrop = false;
    }
    if (goal == GoalKind::NONE) {
        Finger(nullptr);
        return;
    }
    const std::vector<Vector3>& corners = path.Corners();
    while (nextCorner < corners.size() && Flat(me, corners[nextCorner]) < CORNER_REACHED) ++nextCorner;
    const Vector3 towards = nextCorner < corners.size() ? corners[nextCorner] : goalPoint;
    const Vector2 dir(towards.x - me.x, towards.z - me.z);
    Finger(glm::length(dir) > 0.05f ? &dir : nullptr);
}

void Autopilot::OnFrame() {
    if (!input || !Bind()) return;
    Character* racer = nullptr;
    if (holdOff || !RaceOn(racer)) {
        LiftFinger();
        return;
    }
    Section* section = core->CurrentSection();
    if (listedSection.Get() != section) ListCourse(*section);
    const double now = engine::Time::GameTime();
    const bool stale = now >= nextPlanAt || plannedWith.Get() != racer->currentAnchor.Get() ||
                       (goal == GoalKind::SOCKET && (!goalSocket.Get() || !goalSocket->CanBeTaken())) ||
                       (goal == GoalKind::PICKUP && (!goalPickup.Get() || !goalPickup->CanBeTaken())) ||
                       (goal == GoalKind::GATE && (!goalDoor.Get() || goalDoor->AttachedAnchor()));
    if (stale) Plan(*racer);
    Steer(*racer);
}

}  // namespace app
