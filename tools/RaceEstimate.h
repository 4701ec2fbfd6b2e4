#pragma once
// How long a race over a built section takes its fastest racer: the route of a racer that
// plays it perfectly, walked at top speed along navigation paths. From the start marker it
// takes the nearest start socket, then at each step (the transition to three, to two, the win)
// it goes to the socket it can reach soonest. A socket is within reach when its walking distance
// from the socket the racer's cable hangs from is no more than the cable's length; when no
// socket is, the racer first takes the pickup that brings it closest, which lengthens the
// cable. Plugging, turning and rivals cost nothing here, so a real race lasts longer: this is
// the figure the course's distances are set by.
#include <string>

#include "game/core/CoreDef.h"
#include "game/levels/Section.h"

namespace tools {

struct RaceEstimate {
    bool ok = false;
    std::string problem;   // why the route breaks off, when !ok
    float walked = 0.f;    // world units from the start marker to the win
    float seconds = 0.f;   // the walk at the racer's top speeds
    int pickups = 0;       // pickups taken on the way
};

/// The route from the start marker at `startIndex` of `section` (set up, navigation built).
RaceEstimate EstimateRace(const Section& section, int startIndex, const CoreDef& def);

}  // namespace tools
