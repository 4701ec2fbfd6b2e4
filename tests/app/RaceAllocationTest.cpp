// A whole autoplayed race in this process, its frames sorted by what happened to the cables:
// those in which nothing did (the steady ones) allocate nothing from any allocator. The screen
// pilot leaves the race alone (no quit question mid-race): a tap on a screen mid-race shows a
// popup for the first time and plays a click, which is not a steady frame of the race. Nor is
// the race's first half second, in which the in-game screen shows for the first time (its
// widgets' first frames) and the menu's click sound ends.
#include <gtest/gtest.h>

#include <cstdint>

#include "app/ScreenPilot.h"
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
    app::ScreenPilot* pilot = scene.Find<app::ScreenPilot>();
    ASSERT_NE(pilot, nullptr);
    pilot->SetQuitDuringRaces(false);
    app::LevelRecorder& recorder = game.Recorder();
    tr::CableSnapshot before, after;
    std::int64_t steadyFrames = 0, steadyAllocations = 0, cableFrames = 0;
    constexpr long SCREEN_SWITCH_FRAMES = 30;
    long racingFrom = -1;
    for (long frame = 0; !recorder.Finished() && frame < 60 * 400; ++frame) {
        const bool racing = recorder.Racing();
        if (racing) before.Read(scene);
        const tr::AllocationCounter count;
        scene.Frame(app::HEADLESS_FRAME_SECONDS);
        const std::int64_t allocations = count.Count();
        if (!racing || !recorder.Racing()) continue;  // menus, warm-up and the level's last frame
        if (racingFrom < 0) racingFrom = frame;
        if (frame - racingFrom < SCREEN_SWITCH_FRAMES) continue;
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
