#pragma once
// Watches the racers of one level for progress, so a designer sees a racer that stands still
// (caught behind a door, a cable that does not reach, a wall the path finder misses) without
// watching the race.
//
// A racer makes progress when its count of taken sockets grows, or when it gets FORWARD_STEP
// further along the course (world z) than it has ever been this level. Walking back and forth,
// or sideways round an obstacle, is not progress: only a new best counts, so a racer that paces
// in front of a closed door shows as stalled. FORWARD_STEP is a stride or so: far above the
// wobble of a racer held on a taut cable, far below the few metres between sockets.
//
// Only live racers are watched: an eliminated racer, one that reached the win, or a rival held
// back on the first levels once it has taken every socket it may (it is out of the race from
// then on), stops its clock at the last observation in which it was live. The stall open at the last observation
// counts, so a racer that never moves again stalls until the level ends.
#include <string>
#include <string_view>
#include <vector>

namespace app {

class ProgressWatch {
public:
    static constexpr float FORWARD_STEP = 0.5f;  // metres of z beyond the best so far that count as progress

    /// Forgets every racer; `time` (game seconds) is the start of the race, from which the first
    /// stall of every racer is counted.
    void Start(double time);

    /// One observation of a racer: `racerId` tells racers apart, `color` names it in the result,
    /// `live` is false once it is eliminated or has won, `sockets` is its count of taken
    /// sockets and `z` its place along the course. Times must not go back.
    void Observe(int racerId, std::string_view color, bool live, int sockets, float z, double time);

    /// Longest time, game seconds, that a live racer went without progress; 0 before any.
    double LongestStall() const { return longest; }
    /// Colour of the racer that stalled longest; empty when nobody stalled.
    const std::string& StalledRacer() const { return longestColor; }
    /// How far, metres of z, the racer of colour `color` got beyond where it was first seen
    /// (its best, not where it stands now); 0 for a racer never observed.
    float Forward(std::string_view color) const;

private:
    struct Racer {
        int id = 0;
        std::string color;
        bool live = true;
        int sockets = 0;
        float startZ = 0.f;
        float bestZ = 0.f;
        double since = 0.0;  // game time of its last progress
    };
    Racer& Find(int racerId, std::string_view color, int sockets, float z);

    std::vector<Racer> racers;
    double startedAt = 0.0;
    double longest = 0.0;
    std::string longestColor;
};

}  // namespace app
