// A whole autoplayed race in this process, its frames sorted by what happened to the cables:
// those in which nothing did (the steady ones) allocate nothing from any allocator.
#include <gtest/gtest.h>

#include <cstdint>

#include "game/Registration.h"
#include "support/AllocationCounter.h"
#include "support/HeadlessGame.h"
#include "support/RaceFrames.h"

namespace {

TEST(RaceFrames, SteadyFramesOfARaceAllocateNothing) {
    RegisterContentTypes();
    tr::HeadlessGame game(1, 3);
    ASSERT_TRUE(game.Started());
    engine::Scene& scene = game.Scene();
    app::LevelRecorder& recorder = game.Recorder();
    tr::CableSnapshot before, after;
    std::int64_t steadyFrames = 0, steadyAllocations = 0, cableFrames = 0;
    for (long frame = 0; !recorder.Finished() && frame < 60 * 400; ++frame) {
        const bool racing = recorder.Racing();
        if (racing) before.Read(scene);
        const tr::AllocationCounter count;
        scene.Frame(app::HEADLESS_FRAME_SECONDS);
        const std::int64_t allocations = count.Count();
        if (!racing || !recorder.Racing()) continue;  // menus, warm-up and the level's last frame
        after.Read(scene);
        if (after != before) {
            ++cableFrames;
            continue;
        }
        ++steadyFrames;
        steadyAllocations += allocations;
        EXPECT_EQ(allocations, 0) << "steady race frame " << frame;
        if (steadyAllocations > 20) break;  // one fault, not a flood of them
    }
    ASSERT_TRUE(recorder.Finished());
    EXPECT_EQ(recorder.ExitCode(), 0);
    // The race really ran: cables were laid and paid out, and there were frames between.
    EXPECT_GT(cableFrames, 0);
    EXPECT_GT(steadyFrames, 60);
}

}  // namespace
