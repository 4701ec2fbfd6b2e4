#include "app/Autopilot.h"

#include <algorithm>
#include <limits>

#include "engine/core/Scene.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Time.h"
#include "engine/nav/NavMesh.h"
#include "engine/platform/Input.h"
#include "game/core/CoreController.h"
#include "game/levels/Section.h"
#include "game/race/Character.h"
#include "game/race/DoorTrigger.h"
#include "game/race/JoystickController.h"
#include "game/race/NewAnchorTrigger.h"
#include "game/race/PickupLength.h"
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
    std::vector<DoorTrigger*> doors;
    section.GetSceneObject().FindAllInDescendants<DoorTrigger>(doors);
    for (DoorTrigger* d : doors)
        if (d->winTrigger) winSockets.emplace_back(d);
    std::vector<WinTrigger*> volumes;
    section.GetSceneObject().FindAllInDescendants<WinTrigger>(volumes);
    for (WinTrigger* w : volumes) winVolumes.emplace_back(w);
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
    plannedWith = held;
    if (held) lastHeldStep = held->eliminationStep;
    Situation at;
    at.holding = held && racer.rope.Get();
    at.reach = racer.maxRopeSize * REACH_MARGIN;
    at.me = At(racer);
    at.anchor = held ? At(*held) : at.me;
    // The next step: the lowest one above the last step held that still has a free socket.
    at.nextStep = NO_STEP;
    for (const auto& s : sockets)
        if (const NewAnchorTrigger* a = s.Get(); a && a->CanBeTaken() && a->eliminationStep > lastHeldStep)
            at.nextStep = std::min(at.nextStep, a->eliminationStep);

    const GoalKind before = goal;
    const Vector3 beforePoint = goalPoint;
    goal = GoalKind::NONE;
    goalSocket = nullptr;
    goalPickup = nullptr;
    wantDrop = false;
    const bool planned = (at.nextStep == NO_STEP && PlanWin(at)) || PlanSocket(at, true) || PlanPickup(racer, at) ||
                         PlanWalkFree(at);
    if (!planned) return;
    if (goal != before || Flat(goalPoint, beforePoint) > 0.01f) {
        bestDistance = Flat(at.me, goalPoint);
        progressAt = now;
    }
    if (!engine::NavMesh::CalculatePath(at.me, goalPoint, engine::NAV_ALL_AREAS, path)) path.Clear();
    nextCorner = 1;
}

bool Autopilot::PlanWin(const Situation& at) {
    float best = INF;
    for (const auto& v : winVolumes)
        if (v.Get()) Aim(GoalKind::WIN, At(*v), WalkLength(at.me, At(*v)), best);
    // A win socket takes the cable, so the cable must reach it.
    for (const auto& w : winSockets)
        if (w.Get() && at.holding && WalkLength(at.anchor, At(*w)) <= at.reach)
            Aim(GoalKind::WIN, At(*w), WalkLength(at.me, At(*w)), best);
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

bool Autopilot::PlanPickup(const Character& racer, const Situation& at) {
    if (!at.holding || !listedSection.Get()) return false;
    // What the cable must reach next: the nearest free socket of the next step, or a win socket.
    Vector3 ahead = at.anchor;
    float nearestAhead = INF;
    for (const auto& s : sockets)
        if (const NewAnchorTrigger* a = s.Get(); a && a->CanBeTaken() && a->eliminationStep == at.nextStep)
            if (const float d = Flat(at.anchor, At(*a)); d < nearestAhead) nearestAhead = d, ahead = At(*a);
    if (at.nextStep == NO_STEP)
        for (const auto& w : winSockets)
            if (w.Get())
                if (const float d = Flat(at.anchor, At(*w)); d < nearestAhead) nearestAhead = d, ahead = At(*w);
    float best = INF;
    for (const auto& p : listedSection->pickups) {
        PickupLength* pickup = p.Get();
        if (!pickup || !pickup->CanBeTaken() || !pickup->color.Get() || pickup->color->color != racer.color) continue;
        if (WalkLength(at.anchor, At(*pickup)) > at.reach) continue;
        // Forward first, and not too far out of the way.
        const float score = Flat(At(*pickup), ahead) + 0.5f * Flat(at.me, At(*pickup));
        if (Aim(GoalKind::PICKUP, At(*pickup), score, best)) goalPickup = pickup;
    }
    return best < INF;
}

bool Autopilot::PlanWalkFree(const Situation& at) {
    if (at.nextStep == NO_STEP) {
        // Keep a cable the win socket needs: walk towards it as far as it goes (a pickup may
        // still turn up on the way).
        for (const auto& w : winSockets)
            if (w.Get()) {
                goal = GoalKind::WIN;
                goalPoint = At(*w);
                return true;
            }
        return false;
    }
    if (!PlanSocket(at, false)) return false;
    wantDrop = at.holding;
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
    if (const float d = Flat(me, goalPoint); d < bestDistance - 0.5f) {
        bestDistance = d;
        progressAt = now;
    } else if (now - progressAt > STUCK_TIME) {
        // Held back (a taut cable, a racer in the way): give up the cable unless the win needs it.
        if (racer.rope.Get() && goal != GoalKind::WIN) wantDrop = true;
        progressAt = now;
        nextPlanAt = now;
    }

    if (wantDrop && racer.rope.Get()) {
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
    if (!RaceOn(racer)) {
        LiftFinger();
        return;
    }
    Section* section = core->CurrentSection();
    if (listedSection.Get() != section) ListCourse(*section);
    const double now = engine::Time::GameTime();
    const bool stale = now >= nextPlanAt || plannedWith.Get() != racer->currentAnchor.Get() ||
                       (goal == GoalKind::SOCKET && (!goalSocket.Get() || !goalSocket->CanBeTaken())) ||
                       (goal == GoalKind::PICKUP && (!goalPickup.Get() || !goalPickup->CanBeTaken()));
    if (stale) Plan(*racer);
    Steer(*racer);
}

}  // namespace app
