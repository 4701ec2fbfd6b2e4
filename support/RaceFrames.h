#pragma once
// Sorts the frames of a race by what happened to the cables in them, for the benchmark and the
// test that count heap allocations per kind of frame. A cable frame is one in which a cable was
// laid or dropped (a rope came or went), paid out or reeled in (a rope's rest length or particle
// count changed), or a racer's cable was lengthened by a pickup or moved to another socket; every
// other race frame is steady and should allocate nothing.
//
//   tr::CableSnapshot before, after;
//   before.Read(scene);
//   scene.Frame(dt);
//   after.Read(scene);
//   const bool cableFrame = before != after;
#include <vector>

#include "engine/core/Scene.h"
#include "engine/rope/Rope.h"
#include "game/race/Character.h"
#include "game/race/NewAnchorTrigger.h"

namespace tr {

class CableSnapshot {
public:
    /// Room for this many ropes and racers, so that reading never allocates in a counted window.
    explicit CableSnapshot(size_t capacity = 64) {
        ropes.reserve(capacity);
        racers.reserve(capacity);
        ropeFacts.reserve(capacity);
        racerFacts.reserve(capacity);
    }

    /// What the scene's active ropes and racers say now.
    void Read(const engine::Scene& scene) {
        ropes.clear();
        racers.clear();
        ropeFacts.clear();
        racerFacts.clear();
        scene.FindAll<lumo::Rope>(ropes);
        scene.FindAll<Character>(racers);
        for (const lumo::Rope* r : ropes) ropeFacts.push_back({r->Id(), r->ParticleCount(), r->RestLength()});
        for (const Character* c : racers) {
            const NewAnchorTrigger* socket = c->currentAnchor.Get();
            racerFacts.push_back({c->Id(), socket ? socket->Id() : -1, c->maxRopeSize});
        }
    }

    bool operator==(const CableSnapshot& o) const { return ropeFacts == o.ropeFacts && racerFacts == o.racerFacts; }

private:
    struct RopeFacts {
        int id;
        int particles;
        float restLength;
        bool operator==(const RopeFacts&) const = default;
    };
    struct RacerFacts {
        int id;
        int socket;  // -1: none
        float maxRopeSize;
        bool operator==(const RacerFacts&) const = default;
    };
    std::vector<lumo::Rope*> ropes;  // scratch of Read
    std::vector<Character*> racers;
    std::vector<RopeFacts> ropeFacts;
    std::vector<RacerFacts> racerFacts;
};

}  // namespace tr
