/*
 * Each observation finds or creates the racer's record, renews its progress time if earned, then
 * compares the open stall with the longest so far.
 */
#include "app/ProgressWatch.h"

namespace app {

void ProgressWatch::Start(double time) {
    racers.clear();
    startedAt = time;
    longest = 0.0;
    longestColor.clear();
}

// The reference lasts only until another racer is added, which may move the vector's storage.
ProgressWatch::Racer& ProgressWatch::Find(int racerId, std::string_view color, int sockets, float z) {
    for (Racer& r : racers)
        if (r.id == racerId) return r;
    // First seen: where it stands is its start, not progress.
    Racer& r = racers.emplace_back();
    r.id = racerId;
    r.color = color;
    r.sockets = sockets;
    r.startZ = r.bestZ = z;
    r.since = startedAt;
    return r;
}

void ProgressWatch::Observe(int racerId, std::string_view color, bool live, int sockets, float z, double time) {
    Racer& r = Find(racerId, color, sockets, z);
    if (!r.live) return;  // its clock stopped when it was eliminated or won
    // With a best of 10, z 10.4 changes nothing, so small steps add up until 10.5.
    if (sockets > r.sockets || z >= r.bestZ + FORWARD_STEP) {
        r.since = time;
        r.sockets = sockets > r.sockets ? sockets : r.sockets;
        if (z > r.bestZ) r.bestZ = z;
    }
    const double stall = time - r.since;
    if (stall > longest) {
        longest = stall;
        longestColor = r.color;
    }
    // Stored last, so the observation that first reports false still has its stall measured.
    r.live = live;
}

float ProgressWatch::Forward(std::string_view color) const {
    // If racers share a colour, the first one seen answers.
    for (const Racer& r : racers)
        if (r.color == color) return r.bestZ - r.startZ;
    return 0.f;
}

}  // namespace app
