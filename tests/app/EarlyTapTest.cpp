// A player who taps play while the course still waits behind the backdrop for its programs (the
// first frames of a start, when each program takes tens of milliseconds to make): the race never
// begins on the backdrop, and none of its frames waits for a program or fades the course in.
#include <gtest/gtest.h>

#include "app/ScreenPilot.h"
#include "engine/platform/Input.h"
#include "engine/render/Renderer.h"
#include "game/Registration.h"
#include "game/core/CoreController.h"
#include "game/screens/UIMainMenu.h"
#include "game/screens/UIRootController.h"
#include "support/HeadlessGame.h"

namespace {

TEST(EarlyTap, TheRaceBeginsOnTheCourseAndItsFramesBuildNoProgram) {
    RegisterContentTypes();
    tr::HeadlessGame game(1, 3, "assets", {.pictures = true});
    ASSERT_TRUE(game.Started());
    engine::Scene& scene = game.Scene();
    if (auto* pilot = scene.Find<app::ScreenPilot>()) pilot->SetEnabled(false);  // the taps are ours
    engine::Renderer& renderer = game.Runtime().GetRenderer();
    if (!renderer.Device().HasGl()) GTEST_SKIP() << "no off-screen rendering here";
    ASSERT_TRUE(renderer.FadingIn()) << "the course starts held back behind the backdrop";
    CoreController* core = scene.Find<CoreController>();
    UIRootController* root = scene.Find<UIRootController>();
    ASSERT_TRUE(core && root && root->mainMenu.Get() && root->mainMenu->playButton.Get());
    bool started = false;
    core->onGameStarted.Subscribe([&] { started = true; });

    // Play is tapped from the first frame on until the menu takes it.
    int frame = 0;
    bool heldBeforeTap = false;
    for (; !started; ++frame) {
        ASSERT_LT(frame, 120) << "the menu never took the tap";
        heldBeforeTap = renderer.FadingIn();
        if (frame % 4 == 0) game.Input().Tap(app::ScreenPilot::ScreenPoint(*root->mainMenu->playButton));
        scene.Frame(app::HEADLESS_FRAME_SECONDS);
    }
    ASSERT_TRUE(heldBeforeTap) << "the tap came after the course had faded in (frame " << frame << "): nothing early about it";
    const engine::RenderStats& tapFrame = renderer.Stats();
    EXPECT_FALSE(tapFrame.heldBack) << "the frame of the tap shows the course";
    EXPECT_EQ(tapFrame.veil, 0.f);
    EXPECT_EQ(tapFrame.programsBuilt, 0);
    EXPECT_GT(tapFrame.programsPrepared, 0) << "what the course still lacked is made ready in the frame of the tap";
    EXPECT_FALSE(renderer.FadingIn());

    for (int raceFrame = 0; raceFrame < 60; ++raceFrame) {
        scene.Frame(app::HEADLESS_FRAME_SECONDS);
        const engine::RenderStats& s = renderer.Stats();
        EXPECT_FALSE(s.heldBack) << "race frame " << raceFrame;
        EXPECT_EQ(s.veil, 0.f) << "race frame " << raceFrame;
        EXPECT_EQ(s.programsBuilt, 0) << "race frame " << raceFrame;
    }
}

}  // namespace
