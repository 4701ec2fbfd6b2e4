#include "game/race/AI.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <optional>

#include "Toolkit/RandomExtensions.h"
#include "Toolkit/RandomGenerator.h"
#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "engine/nav/NavMesh.h"
#include "engine/rope/Rope.h"
#include "game/core/CoreController.h"
#include "game/levels/Section.h"
#include "game/race/Character.h"
#include "game/race/Door.h"
#include "game/race/NewAnchorTrigger.h"
#include "game/race/PickupLength.h"
#include "game/race/PickupsUpdater.h"
#include "game/race/OrvLumoRope.h"
#include "game/race/Walker.h"

using ORV::UvelToolkit::RandomExtensions;
using ORV::UvelToolkit::RandomGenerator;

namespace {

float Horizontal(const engine::Vector3& a, const engine::Vector3& b) { return std::hypot(a.x - b.x, a.z - b.z); }

/// A pickup there to be taken, of the racer's colour.
bool IsTakeableBy(const PickupLength* p, const Character& c) {
    if (!p || !p->CanBeTaken()) return false;
    const ColorRopeString* colour = p->color.Get();
    return colour && colour->color == c.color;
}

}  // namespace

float AI::Durations::GetRandomValue() const {
    // The integer draw reaches both of its ends, so both bounds can come out.
    const double t = static_cast<double>(RandomGenerator::Global().NextInt()) / RandomGenerator::INT_DRAW_MAX;
    return static_cast<float>(static_cast<double>(min) + (static_cast<double>(max) - static_cast<double>(min)) * t);
}

bool AI::IsParked(const Character& c) const {
    return endIdxNotToBeReached != -1 && c.currentAnchorIdx == endIdxNotToBeReached;
}

void AI::SetWinCondition(std::int64_t currentLevelIdx, std::int32_t transitionNb) {
    if (currentLevelIdx <= 1) endIdxNotToBeReached = transitionNb + 1;
}

std::span<const engine::Vector3> AI::Path() const {
    const std::vector<engine::Vector3>& corners = path.Corners();
    return std::span<const engine::Vector3>(corners).subspan(std::min(nextCorner, corners.size()));
}

void AI::SetPath(std::span<const engine::Vector3> corners) {
    path.MutableCorners().assign(corners.begin(), corners.end());
    path.SetStatus(engine::NavMeshPathStatus::PARTIAL);  // nothing says where a hand-made route ends
    nextCorner = 0;
}

AI::State AI::CurrentState() const {
    if (states.empty()) return State::SeekEnd;
    return states[static_cast<std::size_t>(currentStateIndex) % states.size()];
}

PickupLength* AI::CurrentPickupTarget() const { return currentPickupTarget.Get(); }

NewAnchorTrigger* AI::CurrentSocketTarget() const { return currentSocketTarget.Get(); }

const Section* AI::RaceSection() const {
    const Character* c = charac.Get();
    const CoreController* core = c ? c->core.Get() : nullptr;
    return core ? core->CurrentSection() : nullptr;
}

bool AI::IsRaceRunning() const {
    const Character* c = charac.Get();
    const CoreController* core = c ? c->core.Get() : nullptr;
    return core && core->GameStateMachine.CurrentState() == &core->GS_STARTED;
}

void AI::StopWalker() {
    if (Character* c = charac.Get())
        if (Walker* w = c->walker.Get()) w->StopMove();
}

// ---- each frame -------------------------------------------------------------------------------

void AI::OnFrame() {
    // 1. Nothing to steer outside a race or once eliminated; stopping every frame also halts a
    // walker that something else set going.
    Character* c = charac.Get();
    if (!c || !c->isAlive || !IsRaceRunning()) {
        StopWalker();
        ReserveScratch();
        ListCourse();  // before the race, so that its frames list nothing (listing allocates)
        return;
    }
    if (states.empty()) {
        if (!warnedNoStates) engine::Log::Error("Opponent {} has an empty state cycle (states) and stands still", Name());
        warnedNoStates = true;
        StopWalker();
        return;
    }

    // Held twice running: the racer stands so that its cable winds in and pulls it back along
    // the way it came (off the wall it is wrapped round), then chooses again.
    const double now = engine::Time::GameTime();
    if (windInUntil > 0.0) {
        if (now < windInUntil) {
            StopWalker();
            return;
        }
        windInUntil = 0.0;
        UpdatePath();
    }

    // 2.
    UpdateDirection();

    // 3. Rewind hold: the rewind lasts until the cable has pulled the racer close enough to its
    // socket, or REWIND_HOLD_LIMIT seconds past its drawn end. Index 2 is the third entry of the
    // cycle, whatever state a template puts there.
    if (now < timeToUpdatePath + REWIND_HOLD_LIMIT && currentStateIndex == 2) {
        if (const NewAnchorTrigger* socket = c->currentAnchor.Get()) {
            // A cable that cannot pull the racer (it is held against a wall or a shut door)
            // brings it no nearer however long it stands.
            const float away = engine::math::Distance(socket->GetTransform().Position(), c->GetTransform().Position());
            if (away > c->maxRopeSize * percentageOfRewindDistanceBeforeMoving && !c->IsCableHeldBack()) {
                UpdatePath();
                return;
            }
        }
    }

    // 4. Next state.
    if (timeToUpdatePath < now) {
        const std::int32_t count = static_cast<std::int32_t>(states.size());
        currentStateIndex = (currentStateIndex + 1) % count;
        // Held back: at the socket count not to reach, a pickup instead of the end.
        if (endIdxNotToBeReached != -1 && endIdxNotToBeReached == c->currentAnchorIdx && currentStateIndex == 0)
            currentStateIndex = 1 % count;
        UpdatePath();
        timeToUpdatePath = now + static_cast<double>(DrawDuration(states[static_cast<std::size_t>(currentStateIndex)]));
    }

    // 5. Someone took the pickup the path leads to.
    if (const PickupLength* target = currentPickupTarget.Get(); target && !target->CanBeTaken()) UpdatePath();

    // 6. The socket the path leads to carries a cable now: another racer's, and standing where it
    // was would let the cable wind the racer back; or its own, and the next step is the goal.
    if (CurrentState() != State::SeekEnd) return;
    // Waiting by a pickup group for the racer's colour to come back: looked at again a few times
    // a second.
    if (waitingForPickup && now >= nextWaitCheckAt) {
        UpdatePath();
        return;
    }
    if (socketTargetChosen) {
        const NewAnchorTrigger* socket = currentSocketTarget.Get();
        if (!socket || socket->currentRope) {
            UpdatePath();
            return;
        }
    }
    // 7. Walking its cable to a socket (or to a pickup on the way) without getting nearer along
    // the way: measured as the best walking distance left, so pacing sideways or back and forth
    // round a post is no progress either. A taut cable that gives no more (or a racer stopped short
    // of the goal) is held: if the cable lies much longer than the way back to its socket, it is
    // caught round something and the racer winds in to pull it free; otherwise what it gives here
    // is what it gives, and the way is planned again with that. Held again on the new way, it winds in.
    if (c->rope && c->currentAnchor && !Path().empty() && now >= nextHeldCheckAt) {
        const engine::Vector3 here = c->GetTransform().Position();
        const float left = PathLeft(here);
        const bool measured = nextHeldCheckAt > 0.0;
        const bool stuck = measured && bestPathLeft - left < HELD_CLOSE_IN;
        const bool taut = IsCableTaut(*c);
        const bool short_ = Horizontal(here, Path().back()) > SOCKET_REACH + HELD_CLOSE_IN;
        if (stuck && (taut || short_)) {
            NewAnchorTrigger* socket = c->currentAnchor.Get();
            const float need = CableNeed(socket->GetTransform().Position(), here);
            // Held a few steps short: the cable lies in the zigzag the racer walked between the
            // pickups. Wound in a little it lies straighter, and may yet get there; once per
            // socket and cable length, before the walk back for more.
            if (Horizontal(here, Path().back()) <= STRAIGHTEN_SHORTFALL &&
                !(straightenedSocket.Get() == socket && straightenedLength == c->maxRopeSize)) {
                straightenedSocket = socket;
                straightenedLength = c->maxRopeSize;
                windInUntil = now + WIND_IN_TIME;
                StopWalker();
                return;
            }
            if (++heldInARow >= 2 || (taut && IsCableCaught(*c, need))) {
                heldInARow = 0;
                reachCapSocket = nullptr;  // wound in, the cable lies another way
                windInUntil = now + WIND_IN_TIME;
                StopWalker();
                return;
            }
            reachCapSocket = socket;
            reachCapLength = c->maxRopeSize;
            reachCap = need + SOCKET_REACH;
            UpdatePath();
            return;
        }
        if (measured && !stuck) heldInARow = 0;
        nextHeldCheckAt = now + HELD_CHECK_INTERVAL;
        bestPathLeft = measured ? std::min(bestPathLeft, left) : left;
    }
    // 8. Without a cable, a gate that shuts on the way (someone walked through and let it close)
    // sends the racer for a cable first. Checked a few times a second: the answer changes only
    // when a door does.
    if (!c->rope && now >= nextDoorCheckAt) {
        nextDoorCheckAt = now + DOOR_CHECK_INTERVAL;
        ListCourse();
        // From where the racer stands: the corners behind it are walked already.
        if (FirstClosedDoorOn(RouteFrom(c->GetTransform().Position(), Path()), doors)) UpdatePath();
    }
}

float AI::DrawDuration(State s) {
    const auto index = static_cast<std::size_t>(s);
    if (index < stateDurations.size()) return stateDurations[index].GetRandomValue();
    if (!warnedNoDurations)
        engine::Log::Error("Opponent {} lists no duration for state {} (stateDurations has {}): the state lasts one frame",
                           Name(), static_cast<int>(s), stateDurations.size());
    warnedNoDurations = true;
    return 0.f;
}

void AI::UpdateDirection() {
    Character* c = charac.Get();
    Walker* w = c ? c->walker.Get() : nullptr;
    if (!w) return;
    // Held back at the socket count it must not pass, the racer is out of the race: its states go
    // on (seeking pickups instead of the end), but it stands, and its cable winds it back to its
    // socket. Wandering for pickups it got in the others' way and could walk into the win.
    if (IsParked(*c)) {
        w->StopMove();
        return;
    }
    const engine::Vector3 at = c->GetTransform().Position();
    const std::vector<engine::Vector3>& corners = path.Corners();
    while (nextCorner < corners.size() && engine::math::Distance(at, corners[nextCorner]) < CORNER_REACHED_DISTANCE)
        ++nextCorner;
    if (nextCorner >= corners.size()) {
        w->StopMove();
        return;
    }
    const engine::Vector3& corner = corners[nextCorner];
    const engine::Vector3 direction = engine::math::Normalized(engine::Vector3(corner.x - at.x, corner.z - at.z, 0.f));
    const AIDef& def = GetCoreDef()->ai;
    const bool cableInPlace = c->rope && c->canLoseRope;
    w->InputMove(direction, 1.f, cableInPlace ? def.maxMoveSpeedWithCable : def.maxMoveSpeed);
}

// ---- path updates -----------------------------------------------------------------------------

void AI::UpdatePath() {
    switch (CurrentState()) {
        case State::Rewind: StopWalker(); break;
        case State::SeekPickup: SeekPickup(); break;
        case State::SeekEnd: SeekEnd(); break;
    }
}

void AI::ReserveScratch() {
    // Sized for the level before Go, so that the race's path updates never grow them.
    const Section* section = RaceSection();
    if (!section) return;
    candidates.reserve(section->pickups.size());
    std::size_t sockets = 0;
    for (const Section::EliminationStep& step : section->eliminationSteps) sockets = std::max(sockets, step.anchors.size());
    freeSockets.reserve(sockets);
    route.reserve(ROUTE_CAPACITY);  // a hand-made step off a pickup, or the corners of a path
}

void AI::SeekPickup() {
    const Character* c = charac.Get();
    const Section* section = RaceSection();
    if (!section) return;
    const engine::Vector3 at = c->GetTransform().Position();

    // 1-2. The takeable pickups of the racer's colour, the nearest few in a straight line. A racer
    // on a cable looks first at those ahead of it (towards what its cable must reach next) and
    // within its cable's reach: walking back for a pickup is no way to get on, while one on the
    // way is. With none such, a cable that already reaches its goal needs no detour (the way it
    // was on stays); one that does not goes back for any, as that is the only way to lengthen it.
    const std::optional<engine::Vector3> goal = CableGoal(*c);
    const NewAnchorTrigger* held = c->currentAnchor.Get();
    const float reach = CableReach(*c);
    for (const bool aheadOnly : {goal.has_value(), false}) {
        candidates.clear();
        std::size_t order = 0;
        for (const engine::Ref<PickupLength>& ref : section->pickups) {
            PickupLength* p = ref.Get();
            ++order;
            if (!IsTakeableBy(p, *c)) continue;
            const engine::Vector3 there = p->GetTransform().Position();
            // Taken on entering it: on a cable, one that came back under the racer's feet is no goal.
            if (goal && Horizontal(there, at) < PICKUP_UNDERFOOT) continue;
            if (aheadOnly && (Horizontal(there, *goal) > Horizontal(at, *goal) + AHEAD_SLACK ||
                              Horizontal(there, held->GetTransform().Position()) > reach))
                continue;
            const engine::Vector3 offset = there - at;
            candidates.push_back({glm::dot(offset, offset), order, p});
        }
        if (!candidates.empty() || !aheadOnly) break;
        // The way it was on stays; one that led to a pickup gone meanwhile leads to the goal now.
        const bool wayGone = !IsTakeableBy(currentPickupTarget.Get(), *c) && currentPickupTarget.Get();
        if (CableNeed(held->GetTransform().Position(), *goal) <= reach) {
            if (wayGone) {
                currentPickupTarget = nullptr;
                engine::NavMesh::CalculatePath(at, *goal, engine::NAV_ALL_AREAS, path);
                nextCorner = 0;
            }
            return;
        }
        if (ColourComesBackNear(*c, held->GetTransform().Position(), at)) {
            if (wayGone) currentPickupTarget = nullptr;
            return;
        }
    }
    const std::size_t kept = std::min<std::size_t>(candidates.size(), PICKUP_CANDIDATES);
    std::partial_sort(candidates.begin(), candidates.begin() + static_cast<std::ptrdiff_t>(kept), candidates.end(),
                      [](const Candidate& a, const Candidate& b) {
                          return a.distanceSquared < b.distanceSquared ||
                                 (a.distanceSquared == b.distanceSquared && a.order < b.order);
                      });

    // 3. The shortest complete path among them; 4. none: the previous path and target stay. A
    // racer without a cable (it went into a door socket) takes none through a gate: the gate may
    // shut behind it, and the next cable is on the far side of it.
    if (!c->rope) ListCourse();
    float best = std::numeric_limits<float>::max();
    for (std::size_t i = 0; i < kept; ++i) {
        PickupLength* p = candidates[i].pickup;
        engine::NavMesh::CalculatePath(at, p->GetTransform().Position(), engine::NAV_ALL_AREAS, query);
        if (query.Status() != engine::NavMeshPathStatus::COMPLETE || query.Corners().empty()) continue;
        if (!c->rope && FirstDoorOn(RouteFrom(at, query.Corners()), doors)) continue;
        const float length = engine::math::Distance(at, query.Corners().front()) + query.Length();
        if (length < best) {
            best = length;
            currentPickupTarget = p;
            path = query;  // both keep their capacity: no allocation
            nextCorner = 0;
        }
    }
}

void AI::SeekEnd() {
    const Character* c = charac.Get();
    const Section* section = RaceSection();
    if (!section) return;
    const engine::Vector3 at = c->GetTransform().Position();

    // 1. The end, unless 2. a socket of the step after the held one is still free.
    std::optional<engine::Vector3> target;
    nextHeldCheckAt = 0.0;  // a new way: the next frame is where closing in is measured from
    waitingForPickup = false;
    currentSocketTarget = nullptr;
    socketTargetChosen = false;
    if (const engine::Transform* end = section->endPosition.Get()) target = end->Position();
    // Without a socket: after plugging its cable into a door socket, the step after the last
    // socket it took (before its first socket, none: the end).
    const NewAnchorTrigger* held = c->currentAnchor.Get();
    const std::int64_t last = held ? held->eliminationStep : c->lastAnchorStep;
    const std::int64_t next = held || c->currentAnchorIdx > 0 ? last + 1 : -1;
    if (next >= 0 && next < static_cast<std::int64_t>(section->eliminationSteps.size())) {
        ListFreeSockets(section->eliminationSteps[static_cast<std::size_t>(next)].anchors, at);
        // With a cable in hand, only the sockets it reaches are worth the walk: one beyond it
        // leaves the racer at the taut end. When none is, the nearest (by cable) is the goal
        // and a pickup on the way is what gets the racer there.
        const bool tethered = held && c->rope.Get() != nullptr;
        bool outOfReach = false;
        if (tethered && !freeSockets.empty()) {
            const engine::Vector3 from = held->GetTransform().Position();
            const float reach = CableReach(*c);
            NewAnchorTrigger* nearest = nullptr;
            float nearestNeed = std::numeric_limits<float>::max();
            std::size_t reached = 0;
            for (std::size_t i = 0; i < freeSockets.size(); ++i) {
                const float need = CableNeed(from, freeSockets[i]->GetTransform().Position());
                if (need < nearestNeed) nearestNeed = need, nearest = freeSockets[i];
                if (need <= reach) std::swap(freeSockets[reached++], freeSockets[i]);
            }
            if (reached > 0) {
                freeSockets.resize(reached);
            } else {
                freeSockets.assign(1, nearest);
                outOfReach = true;
            }
        }
        if (!freeSockets.empty()) {
            NewAnchorTrigger* chosen = RandomExtensions::ListElem(RandomGenerator::Global(), freeSockets);
            target = chosen->GetTransform().Position();
            currentSocketTarget = chosen;
            socketTargetChosen = true;
            currentPickupTarget = nullptr;
            const engine::Vector3 from = tethered ? held->GetTransform().Position() : at;
            if (outOfReach && (TopUp(*c, from, at) || PickupOnTheWay(*c, from, *target, at) ||
                               StepBackInto(*c, from, at) || WaitForPickup(*c, from, at)))
                return;
            if (tethered && !outOfReach) {
                // A cable that reaches only just, by the navigation path, falls short where it
                // drags round corners: it is lengthened here, where the pickups are.
                if (CableNeed(from, *target) > CableReach(*c) * TOP_UP_SHARE &&
                    (TopUp(*c, from, at) || WaitForPickup(*c, from, at)))
                    return;
                if (PickupBeside(*c, from, *target, at)) return;
            }
        }
    }

    // 3. Whatever the path's completeness: as close as the mesh allows. A racer held back this
    // level never heads for the end (a win volume takes racers without a cable too): it stays
    // where it is, or without a cable fetches one, until a state change sends it for pickups.
    currentPickupTarget = nullptr;
    nextCorner = 0;
    if (!socketTargetChosen && endIdxNotToBeReached != -1) {
        path.Clear();
        if (!c->rope) {
            ListCourse();
            FetchCable(at);
        }
        return;
    }
    if (!target) {
        path.Clear();  // a section without an end (set-up refuses those): nowhere to go
        return;
    }
    // The end too wants a cable that gets there (the win socket takes it; a win volume beyond it
    // is just as far out of reach for a racer that keeps its cable).
    if (held && c->rope && !socketTargetChosen) {
        const engine::Vector3 from = held->GetTransform().Position();
        if (CableNeed(from, *target) > CableReach(*c) && PickupOnTheWay(*c, from, *target, at)) return;
    }
    engine::NavMesh::CalculatePath(at, *target, engine::NAV_ALL_AREAS, path);

    // 4. A closed gate on the way and no cable to open it with: fetch one from the nearest free
    // socket on this side of every closed door. With none, the racer waits at the gate for
    // someone to open it.
    if (c->rope) return;
    ListCourse();
    if (FirstClosedDoorOn(Path(), doors)) FetchCable(at);
}

void AI::ListCourse() {
    const Section* section = RaceSection();
    if (section == listedSection.Get()) return;
    listedSection = const_cast<Section*>(section);
    doors.clear();
    allSockets.clear();
    pickupGroups.clear();
    if (!section) return;
    std::vector<Door*> foundDoors;
    section->GetSceneObject().FindAllInDescendants<Door>(foundDoors);
    for (Door* d : foundDoors) doors.emplace_back(d);
    std::vector<NewAnchorTrigger*> foundSockets;
    section->GetSceneObject().FindAllInDescendants<NewAnchorTrigger>(foundSockets);
    for (NewAnchorTrigger* s : foundSockets) allSockets.emplace_back(s);
    socketCandidates.reserve(allSockets.size());  // FetchCable ranks them all
    std::vector<PickupsUpdater*> foundGroups;
    section->GetSceneObject().FindAllInDescendants<PickupsUpdater>(foundGroups);
    for (PickupsUpdater* g : foundGroups) pickupGroups.emplace_back(g);
}

bool AI::FetchCable(const engine::Vector3& at) {
    // The nearest few free sockets in a straight line; of those, the shortest complete path that
    // crosses no closed door.
    socketCandidates.clear();
    for (const engine::Ref<NewAnchorTrigger>& ref : allSockets) {
        NewAnchorTrigger* s = ref.Get();
        if (!s || !s->CanBeTaken()) continue;
        const engine::Vector3 offset = s->GetTransform().Position() - at;
        socketCandidates.push_back({glm::dot(offset, offset), socketCandidates.size(), s});
    }
    const std::size_t kept = std::min<std::size_t>(socketCandidates.size(), CABLE_CANDIDATES);
    std::partial_sort(socketCandidates.begin(), socketCandidates.begin() + static_cast<std::ptrdiff_t>(kept),
                      socketCandidates.end(), [](const SocketCandidate& a, const SocketCandidate& b) {
                          return a.distanceSquared < b.distanceSquared ||
                                 (a.distanceSquared == b.distanceSquared && a.order < b.order);
                      });
    float best = std::numeric_limits<float>::max();
    NewAnchorTrigger* chosen = nullptr;
    for (std::size_t i = 0; i < kept; ++i) {
        NewAnchorTrigger* s = socketCandidates[i].socket;
        engine::NavMesh::CalculatePath(at, s->GetTransform().Position(), engine::NAV_ALL_AREAS, query);
        if (query.Status() != engine::NavMeshPathStatus::COMPLETE || query.Corners().empty()) continue;
        if (FirstClosedDoorOn(query.Corners(), doors)) continue;
        const float length = engine::math::Distance(at, query.Corners().front()) + query.Length();
        if (length < best) {
            best = length;
            chosen = s;
            path = query;
            nextCorner = 0;
        }
    }
    if (!chosen) return false;
    currentSocketTarget = chosen;
    socketTargetChosen = true;
    return true;
}

void AI::ListFreeSockets(const std::vector<engine::Ref<NewAnchorTrigger>>& step, const engine::Vector3& at) {
    freeSockets.clear();
    for (const engine::Ref<NewAnchorTrigger>& ref : step)
        if (NewAnchorTrigger* s = ref.Get(); s && !s->currentRope) freeSockets.push_back(s);
    // A socket the mesh cannot lead to (behind a closed door, on an island) is a goal no rival
    // walks at while another is there for the taking: those stay only when every one is so.
    // Compacted in place, order kept, so the uniform draw sees the step's own order.
    std::size_t reachable = 0;
    for (std::size_t i = 0; i < freeSockets.size(); ++i) {
        engine::NavMesh::CalculatePath(at, freeSockets[i]->GetTransform().Position(), engine::NAV_ALL_AREAS, query);
        if (query.Status() == engine::NavMeshPathStatus::COMPLETE) std::swap(freeSockets[reachable++], freeSockets[i]);
    }
    if (reachable > 0) freeSockets.resize(reachable);
}

float AI::CableReach(const Character& c) const {
    // A held cable that was found to give no more than a shorter length, for this socket and this
    // length, counts as that long.
    float reach = c.maxRopeSize + SOCKET_REACH;
    if (c.currentAnchor.Get() == reachCapSocket.Get() && c.maxRopeSize == reachCapLength) reach = std::min(reach, reachCap);
    return reach;
}

std::optional<engine::Vector3> AI::CableGoal(const Character& c) {
    const Section* section = RaceSection();
    const NewAnchorTrigger* held = c.currentAnchor.Get();
    if (!section || !held || !c.rope) return std::nullopt;
    // The nearest free socket of the next step from the held one, else the end.
    const engine::Vector3 from = held->GetTransform().Position();
    std::optional<engine::Vector3> goal;
    const std::int64_t next = static_cast<std::int64_t>(held->eliminationStep) + 1;
    if (next >= 0 && next < static_cast<std::int64_t>(section->eliminationSteps.size()))
        for (const engine::Ref<NewAnchorTrigger>& ref : section->eliminationSteps[static_cast<std::size_t>(next)].anchors)
            if (const NewAnchorTrigger* s = ref.Get(); s && !s->currentRope)
                if (!goal || Horizontal(from, s->GetTransform().Position()) < Horizontal(from, *goal))
                    goal = s->GetTransform().Position();
    if (!goal)
        if (const engine::Transform* end = section->endPosition.Get()) goal = end->Position();
    return goal;
}

std::span<const engine::Vector3> AI::RouteFrom(const engine::Vector3& at, std::span<const engine::Vector3> corners) {
    route.clear();
    route.push_back(at);
    route.insert(route.end(), corners.begin(), corners.end());
    return route;
}

float AI::PathLeft(const engine::Vector3& at) const {
    const std::span<const engine::Vector3> corners = Path();
    if (corners.empty()) return 0.f;
    float left = Horizontal(at, corners.front());
    for (std::size_t i = 1; i < corners.size(); ++i) left += Horizontal(corners[i - 1], corners[i]);
    return left;
}

bool AI::IsCableTaut(const Character& c) {
    const OrvLumoRope* cable = c.rope.Get();
    const lumo::Rope* simulated = cable ? cable->rope.Get() : nullptr;
    if (!simulated || !c.canLoseRope) return false;
    // Paid out in full (not winding in or out) and stretched to its rest length.
    const float rest = simulated->RestLength();
    return rest >= c.maxRopeSize - TAUT_SLACK && simulated->CalculateLength() >= rest - TAUT_SLACK;
}

bool AI::IsCableCaught(const Character& c, float need) {
    const OrvLumoRope* cable = c.rope.Get();
    const lumo::Rope* simulated = cable ? cable->rope.Get() : nullptr;
    return simulated && simulated->RestLength() > need * CAUGHT_SHARE + CAUGHT_SLACK;
}

float AI::CableNeed(const engine::Vector3& from, const engine::Vector3& to) {
    // The cable lies along the way the racer walks: the navigation path from its socket.
    engine::NavMesh::CalculatePath(from, to, engine::NAV_ALL_AREAS, query);
    if (query.Status() != engine::NavMeshPathStatus::COMPLETE || query.Corners().empty())
        return std::numeric_limits<float>::max();
    return engine::math::Distance(from, query.Corners().front()) + query.Length();
}

bool AI::ColourComesBackNear(const Character& c, const engine::Vector3& socketAt, const engine::Vector3& at) {
    ListCourse();
    const float reach = CableReach(c);
    for (const engine::Ref<PickupsUpdater>& ref : pickupGroups) {
        const PickupsUpdater* g = ref.Get();
        if (!g) continue;
        const std::vector<std::string>& waiting = g->FreeColors();
        if (std::find(waiting.begin(), waiting.end(), c.color) == waiting.end()) continue;
        const engine::Vector3 there = g->GetTransform().Position();
        if (Horizontal(there, at) <= RESPAWN_WAIT_RADIUS && Horizontal(there, socketAt) <= reach) return true;
    }
    return false;
}

template <class Score>
void AI::GatherPickups(const Character& c, const engine::Vector3& socketAt, float reach, const Score& score) {
    candidates.clear();
    const Section* section = RaceSection();
    if (!section) return;
    std::size_t order = 0;
    for (const engine::Ref<PickupLength>& ref : section->pickups) {
        PickupLength* p = ref.Get();
        ++order;
        if (!IsTakeableBy(p, c)) continue;
        const engine::Vector3 there = p->GetTransform().Position();
        if (Horizontal(there, socketAt) > reach) continue;  // straight line: a lower bound of the cable it needs
        if (const std::optional<float> s = score(there)) candidates.push_back({*s, order, p});
    }
}

bool AI::AimAtBestPickup(const engine::Vector3& socketAt, const engine::Vector3& at, float reach) {
    // Lowest score first (kept in distanceSquared), scene order on ties; of the first few, the
    // first the cable reaches along the navigation path and the racer can walk to.
    std::sort(candidates.begin(), candidates.end(), [](const Candidate& a, const Candidate& b) {
        return a.distanceSquared < b.distanceSquared || (a.distanceSquared == b.distanceSquared && a.order < b.order);
    });
    int asked = 0;
    for (const Candidate& candidate : candidates) {
        if (asked++ >= PICKUP_CANDIDATES) break;
        PickupLength* p = candidate.pickup;
        const engine::Vector3 there = p->GetTransform().Position();
        if (CableNeed(socketAt, there) > reach) continue;
        engine::NavMesh::CalculatePath(at, there, engine::NAV_ALL_AREAS, query);
        if (query.Status() != engine::NavMeshPathStatus::COMPLETE || query.Corners().empty()) continue;
        path = query;
        nextCorner = 0;
        currentPickupTarget = p;
        return true;
    }
    return false;
}

bool AI::TopUp(const Character& c, const engine::Vector3& socketAt, const engine::Vector3& at) {
    const float reach = CableReach(c);
    // The nearest first, whichever way.
    GatherPickups(c, socketAt, reach, [&](const engine::Vector3& there) -> std::optional<float> {
        const float toRacer = Horizontal(there, at);
        if (toRacer < PICKUP_UNDERFOOT || toRacer > TOP_UP_RADIUS) return std::nullopt;
        return toRacer;
    });
    return AimAtBestPickup(socketAt, at, reach);
}

bool AI::StepBackInto(const Character& c, const engine::Vector3& socketAt, const engine::Vector3& at) {
    const Section* section = RaceSection();
    if (!section) return false;
    const float reach = CableReach(c);
    for (const engine::Ref<PickupLength>& ref : section->pickups) {
        PickupLength* p = ref.Get();
        if (!IsTakeableBy(p, c)) continue;
        const engine::Vector3 there = p->GetTransform().Position();
        if (Horizontal(there, at) >= PICKUP_UNDERFOOT || CableNeed(socketAt, there) > reach) continue;
        // Out towards the middle of the course (pickups line its sides), or back towards the
        // socket from one in the middle, and in again.
        engine::Vector3 away(there.x < 0.f ? 1.f : -1.f, 0.f, 0.f);
        if (std::fabs(there.x) < STEP_OFF_DISTANCE) away = engine::Vector3(0.f, 0.f, socketAt.z > there.z ? 1.f : -1.f);
        route.assign({there + away * STEP_OFF_DISTANCE, there});
        engine::NavMesh::CalculatePath(at, route.front(), engine::NAV_ALL_AREAS, query);
        if (query.Status() != engine::NavMeshPathStatus::COMPLETE) continue;
        SetPath(route);
        currentPickupTarget = p;
        return true;
    }
    return false;
}

bool AI::WaitForPickup(const Character& c, const engine::Vector3& socketAt, const engine::Vector3& at) {
    if (!ColourComesBackNear(c, socketAt, at)) return false;
    path.Clear();
    nextCorner = 0;
    currentPickupTarget = nullptr;
    waitingForPickup = true;
    nextWaitCheckAt = engine::Time::GameTime() + WAIT_CHECK_INTERVAL;
    return true;
}

bool AI::PickupBeside(const Character& c, const engine::Vector3& socketAt, const engine::Vector3& goal,
                      const engine::Vector3& at) {
    const float reach = CableReach(c);
    const float straight = Horizontal(at, goal);
    // Pickups of its colour between the racer and its goal, a short step off the straight way,
    // the nearest first: a cable that seems to reach may still fall short where it drags round a
    // corner, and the next step wants a longer one anyway. Going back for one later costs the
    // whole way twice.
    GatherPickups(c, socketAt, reach, [&](const engine::Vector3& there) -> std::optional<float> {
        const float toGoal = Horizontal(there, goal);
        const float toRacer = Horizontal(there, at);
        if (toRacer < PICKUP_UNDERFOOT || toGoal >= straight || toRacer + toGoal - straight > DETOUR_LIMIT)
            return std::nullopt;
        return toRacer;
    });
    return AimAtBestPickup(socketAt, at, reach);
}

bool AI::PickupOnTheWay(const Character& c, const engine::Vector3& socketAt, const engine::Vector3& goal,
                        const engine::Vector3& at) {
    const float reach = CableReach(c);
    // A taken pickup comes back in its group a moment later: with the racer's colour about to
    // come back near it, the racer waits for it at its cable's end rather than walk far back.
    const bool comingBack = ColourComesBackNear(c, socketAt, at);
    // The pickups of its colour the cable reaches, those nearest the goal first (a pickup ahead
    // lengthens the cable where it is short), and not far out of the way.
    GatherPickups(c, socketAt, reach, [&](const engine::Vector3& there) -> std::optional<float> {
        // Taken on entering it: one that came back under the racer's feet is not taken by standing.
        const float toRacer = Horizontal(there, at);
        if (toRacer < PICKUP_UNDERFOOT) return std::nullopt;
        if (comingBack && toRacer > RESPAWN_WAIT_RADIUS && Horizontal(there, goal) > Horizontal(at, goal) + AHEAD_SLACK)
            return std::nullopt;
        return Horizontal(there, goal) + 0.5f * toRacer;
    });
    return AimAtBestPickup(socketAt, at, reach);
}
