/*
 * Plays one flawless run over a built section and adds up its distance and time. The course
 * becomes a list of steps, each with one or more goals: the free start sockets, the sockets of
 * each transition, then the win. At each step the racer walks to the nearest goal its cable
 * reaches from the last socket, taking pickups until one is in reach. The result holds the totals,
 * or the reason why the route broke off. Distances come from the navigation mesh, so it must be
 * built beforehand.
 */
#include "tools/RaceEstimate.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

#include "engine/nav/NavMesh.h"
#include "game/levels/Transition.h"
#include "game/race/DoorTrigger.h"
#include "game/race/NewAnchorTrigger.h"
#include "game/race/PickupLength.h"
#include "game/race/StartMarker.h"

namespace tools {

namespace {

// Infinity fails every `<` test against a best value that starts at infinity, so an unreachable
// goal is not chosen.
constexpr float UNREACHABLE = std::numeric_limits<float>::infinity();

/// Walking distance between two points of the course; UNREACHABLE without a complete path.
float Walk(const engine::Vector3& from, const engine::Vector3& to, engine::NavMeshPath& path) {
    engine::NavMesh::CalculatePath(from, to, engine::NAV_ALL_AREAS, path);
    // A partial path has a length too, but it stops short of the target and would pass for a short
    // walk.
    return path.Status() == engine::NavMeshPathStatus::COMPLETE ? path.Length() : UNREACHABLE;
}

struct Pickup {
    engine::Vector3 at;
    float length = 0.f;
    bool taken = false;
};

// Rounded x and z, without the height: (12.6, 0, 40.2) becomes "(13, 40)".
std::string Where(const engine::Vector3& p) {
    return "(" + std::to_string(static_cast<int>(std::lround(p.x))) + ", " + std::to_string(static_cast<int>(std::lround(p.z))) + ")";
}

}  // namespace

RaceEstimate EstimateRace(const Section& section, int startIndex, const CoreDef& def) {
    RaceEstimate out;
    const auto starts = section.GetStartPositions();
    if (startIndex < 0 || startIndex >= static_cast<int>(starts.size())) {
        out.problem = "no start marker " + std::to_string(startIndex);
        return out;
    }

    // The steps: the start sockets (those in no transition), the transitions by distance along
    // the course, then the win (its socket door, else its marker).
    std::vector<Transition*> transitions;
    section.FindAllInDescendants(transitions);
    // The steps follow world z, the direction in which the course runs.
    std::sort(transitions.begin(), transitions.end(), [](const Transition* a, const Transition* b) {
        return a->GetTransform().Position().z < b->GetTransform().Position().z;
    });
    struct Goal {
        engine::Vector3 at;
        float cable = 0.f;  // the cable length plugging in here gives
    };
    std::vector<std::vector<Goal>> steps;
    std::vector<NewAnchorTrigger*> sockets;
    section.FindAllInDescendants(sockets);
    std::vector<Goal> first;
    for (NewAnchorTrigger* s : sockets) {
        const bool inTransition = std::any_of(transitions.begin(), transitions.end(), [&](const Transition* t) {
            return std::any_of(t->anchors.begin(), t->anchors.end(), [&](const auto& a) { return a.Get() == s; });
        });
        if (!inTransition) first.push_back({s->GetTransform().Position(), s->lengthNewAnchor});
    }
    // Pushed even when empty, so that an index into `steps` stays the step's number and the check
    // below can name the step.
    steps.push_back(first);
    for (Transition* t : transitions) {
        std::vector<Goal> step;
        for (const auto& a : t->anchors)
            if (a) step.push_back({a->GetTransform().Position(), a->lengthNewAnchor});
        steps.push_back(step);
    }
    std::vector<DoorTrigger*> doors;
    section.FindAllInDescendants(doors);
    std::vector<Goal> win;
    for (DoorTrigger* d : doors)
        if (d->winTrigger) win.push_back({d->GetTransform().Position(), 0.f});
    // The marker counts only when no door is a win trigger. The cable length of a win goal is 0
    // because no step follows it.
    if (win.empty() && section.endPosition) win.push_back({section.endPosition->Position(), 0.f});
    if (win.empty()) {
        out.problem = "no win socket and no win marker";
        return out;
    }
    steps.push_back(win);
    // Has to come before the walk, which takes the minimum over each step's goals and would read
    // past the end of an empty list.
    for (size_t st = 0; st < steps.size(); ++st)
        if (steps[st].empty()) {
            out.problem = st == 0 ? "no start socket" : "step " + std::to_string(st) + " has no socket";
            return out;
        }

    std::vector<PickupLength*> found;
    section.FindAllInDescendants(found);
    std::vector<Pickup> pickups;
    for (PickupLength* p : found) pickups.push_back({p->GetTransform().Position(), p->lengthToAdd});

    // The speed at full input. The lower bounds of 0.01 here and below keep the divisions by speed
    // finite when a definition holds zeros.
    const float curve = std::max(0.01f, def.player.moveSpeedCurve.Evaluate(1.f));
    const float freeSpeed = std::max(0.01f, def.player.maxMoveSpeed * curve);
    const float cableSpeed = std::max(0.01f, def.player.maxMoveSpeedWithCable * curve);

    engine::NavMeshPath path;
    engine::Vector3 at = starts[static_cast<size_t>(startIndex)]->GetTransform().Position();
    engine::Vector3 anchor = at;  // where the cable hangs from
    // Nothing is greater than infinity, so each start socket passes the length test in step 0, and
    // the walk alone decides.
    float cable = UNREACHABLE;    // no cable yet: the start sockets are all within reach
    std::vector<float> fromAnchor;
    for (size_t s = 0; s < steps.size(); ++s) {
        const float speed = s == 0 ? freeSpeed : cableSpeed;
        fromAnchor.clear();
        // Computed once per step: pickups move the racer and lengthen the cable, but the anchor
        // stays until the next socket is plugged.
        for (const Goal& g : steps[s]) fromAnchor.push_back(Walk(anchor, g.at, path));
        const float nearest = *std::min_element(fromAnchor.begin(), fromAnchor.end());
        for (;;) {
            // The socket of this step reached soonest within the cable's length.
            float best = UNREACHABLE;
            const Goal* chosen = nullptr;
            for (size_t i = 0; i < steps[s].size(); ++i) {
                // Reach is measured from the anchor, while the walk below starts where the racer
                // stands; the two points differ after a pickup.
                if (fromAnchor[i] > cable) continue;
                const float d = Walk(at, steps[s][i].at, path);
                if (d < best) best = d, chosen = &steps[s][i];
            }
            if (chosen) {
                out.walked += best;
                out.seconds += best / speed;
                // The new socket's length replaces the old one, so what pickups added does not
                // carry over to the next step.
                at = anchor = chosen->at;
                cable = chosen->cable;
                break;
            }
            if (s == 0) {
                out.problem = "no start socket can be walked to from " + Where(at);
                return out;
            }
            // Out of reach: the pickup within reach that leaves the least to the nearest socket,
            // the nearest of those on a tie.
            float bestLeft = UNREACHABLE, bestWalk = 0.f;
            Pickup* take = nullptr;
            for (Pickup& p : pickups) {
                if (p.taken || Walk(anchor, p.at, path) > cable) continue;
                // The other two terms are the same for each pickup, so the longest one wins. With
                // the nearest socket at 30, a cable of 20 and pickups of 4 and 6, the 6 goes first
                // (4 left), then the 4 (0 left); the cable is then 30 and the socket is in reach.
                // If no socket can be walked to, this is infinite, no pickup is taken and the step
                // fails below.
                const float left = nearest - cable - p.length;
                const float walk = Walk(at, p.at, path);
                if (left < bestLeft || (left == bestLeft && walk < bestWalk)) bestLeft = left, bestWalk = walk, take = &p;
            }
            if (!take) {
                out.problem = "step " + std::to_string(s) + " is out of reach of a cable of " +
                              std::to_string(static_cast<int>(cable)) + " from the socket at " + Where(anchor) +
                              ", with no pickup left within reach";
                return out;
            }
            // Each round uses up one pickup, so the loop ends with a socket in reach or with the
            // problem above.
            take->taken = true;
            out.walked += bestWalk;
            out.seconds += bestWalk / speed;
            at = take->at;
            cable += take->length;
            ++out.pickups;
        }
    }
    out.ok = true;
    return out;
}

}  // namespace tools
