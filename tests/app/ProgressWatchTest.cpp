// The progress watch: what counts as progress, whose stall is the longest, and when a racer's
// clock stops.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/ProgressWatch.h"

namespace {

struct Seen {
    int racer;  // 1: green, 2: orange
    bool live;
    int sockets;
    float z;
    double time;
};

struct Case {
    const char* name;
    double start;
    std::vector<Seen> seen;
    double stall;
    const char* stalled;
};

/// A racer `id` standing or moving: one observation per second from `from` to `to`, z from
/// `z0` growing by `dz` per second.
std::vector<Seen> Walk(int id, double from, double to, float z0, float dz, int sockets = 0) {
    std::vector<Seen> out;
    for (double t = from; t <= to + 1e-9; t += 1.0) out.push_back({id, true, sockets, z0 + dz * static_cast<float>(t - from), t});
    return out;
}

std::vector<Seen> Join(std::vector<std::vector<Seen>> parts) {
    std::vector<Seen> out;
    for (auto& p : parts) out.insert(out.end(), p.begin(), p.end());
    return out;
}

TEST(ProgressWatch, LongestStallOfALiveRacer) {
    const Case cases[] = {
        {"walking on at a stride a second never stalls", 0.0, Walk(1, 0, 20, 0.f, 1.f), 0.0, ""},
        {"standing still stalls from the start of the race", 0.0, Walk(1, 0, 20, 3.f, 0.f), 20.0, "green"},
        {"a race started before the first observation counts from its start", 10.0, Walk(1, 12, 20, 3.f, 0.f), 10.0, "green"},
        {"a creep of half a step a second is progress every other second", 0.0, Walk(1, 0, 20, 0.f, 0.25f), 1.0, "green"},
        {"wobbling under the step is no progress",
         0.0,
         {{1, true, 0, 0.f, 0}, {1, true, 0, 0.4f, 3}, {1, true, 0, 0.f, 6}, {1, true, 0, 0.45f, 9}, {1, true, 0, 0.1f, 12}},
         12.0,
         "green"},
        {"walking back and coming back to the old best is no progress",
         0.0,
         {{1, true, 0, 5.f, 0}, {1, true, 0, -3.f, 4}, {1, true, 0, 5.3f, 8}, {1, true, 0, 5.6f, 9}, {1, true, 0, 5.6f, 10}},
         8.0,
         "green"},
        {"a socket taken standing still is progress",
         0.0,
         Join({Walk(1, 0, 6, 2.f, 0.f), {{1, true, 1, 2.f, 7}}, Walk(1, 8, 11, 2.f, 0.f, 1)}),
         6.0,
         "green"},
        {"an eliminated racer's clock stops at its elimination",
         0.0,
         Join({Walk(1, 0, 5, 0.f, 0.f), {{1, false, 0, 0.f, 6}, {1, false, 0, 0.f, 30}}}),
         6.0,
         "green"},
        {"a racer at the win stops too, and the other's stall is the longest",
         0.0,
         Join({Walk(1, 0, 4, 0.f, 0.f), {{1, false, 3, 0.f, 5}}, Walk(2, 0, 9, 1.f, 0.f), {{1, false, 3, 0.f, 40}}}),
         9.0,
         "orange"},
        {"of two racers, the one that stood longer",
         0.0,
         Join({Walk(1, 0, 12, 0.f, 0.f), Walk(2, 0, 12, 0.f, 2.f), Walk(2, 13, 15, 26.f, 0.f)}),
         12.0,
         "green"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        app::ProgressWatch watch;
        watch.Start(c.start);
        for (const Seen& s : c.seen) watch.Observe(s.racer, s.racer == 1 ? "green" : "orange", s.live, s.sockets, s.z, s.time);
        EXPECT_NEAR(watch.LongestStall(), c.stall, 1e-6);
        EXPECT_EQ(watch.StalledRacer(), c.stalled);
    }
}

TEST(ProgressWatch, ForwardIsTheBestAdvanceFromTheFirstPlaceSeen) {
    app::ProgressWatch watch;
    watch.Start(0.0);
    const Seen seen[] = {{1, true, 0, -4.f, 0}, {1, true, 0, 2.f, 1}, {1, true, 0, -1.f, 2},
                         {2, true, 0, 10.f, 0}, {2, true, 0, 10.3f, 1}};
    for (const Seen& s : seen) watch.Observe(s.racer, s.racer == 1 ? "green" : "orange", s.live, s.sockets, s.z, s.time);
    EXPECT_NEAR(watch.Forward("green"), 6.f, 1e-5f);   // walked back since, its best stands
    EXPECT_NEAR(watch.Forward("orange"), 0.f, 1e-5f);  // a wobble under the step is no advance
    EXPECT_EQ(watch.Forward("purple"), 0.f);
}

TEST(ProgressWatch, StartForgetsThePreviousLevel) {
    app::ProgressWatch watch;
    watch.Start(0.0);
    watch.Observe(1, "green", true, 0, 0.f, 30.0);
    watch.Start(100.0);
    // The same racer id in the next level: a fresh start, no stall carried over, and its earlier
    // elimination or best z forgotten.
    watch.Observe(1, "green", true, 0, -50.f, 101.0);
    watch.Observe(1, "green", true, 0, -49.f, 102.0);
    EXPECT_NEAR(watch.LongestStall(), 1.0, 1e-6);
}

}  // namespace
