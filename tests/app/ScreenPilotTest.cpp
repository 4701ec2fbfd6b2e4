// The screen pilot on a screen it cannot move on: a play button that nothing is wired to, and a
// play button hidden behind a pane that takes the taps. Either way it taps a bounded number of
// times, then gives up with an error, and the run ends with an "error" line and exit code 1
// instead of tapping for ever.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "app/ScreenPilot.h"
#include "engine/core/Json.h"
#include "engine/core/Log.h"
#include "engine/core/SceneObject.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Selectable.h"
#include "game/Registration.h"
#include "game/screens/UIMainMenu.h"
#include "support/HeadlessGame.h"

namespace {

using engine::ui::RectTransform;

/// A child of `parent` that draws nothing but takes every tap on it.
engine::SceneObject* AddPane(engine::SceneObject& parent, const char* name) {
    engine::SceneObject* o = parent.GetScene()->CreateObject(name, &parent.GetTransform());
    o->AddComponent<RectTransform>();
    o->AddComponent<engine::ui::Image>()->color = engine::Color(0.f, 0.f, 0.f, 0.f);
    return o;
}

struct DeadScreenCase {
    const char* name;
    std::function<void(UIMainMenu&)> spoil;
};

TEST(ScreenPilot, GivesUpOnAButtonThatNeverRespondsAndEndsTheRunWithAnError) {
    const DeadScreenCase cases[] = {
        {"a play button wired to nothing",
         [](UIMainMenu& menu) {
             engine::SceneObject* dead = AddPane(menu.GetSceneObject(), "DeadPlay");
             RectTransform* rt = RectTransform::Of(*dead);
             rt->anchorMin = rt->anchorMax = engine::Vector2(0.1f, 0.1f);  // clear of every real button
             rt->sizeDelta = engine::Vector2(80.f);
             menu.playButton = dead->AddComponent<engine::ui::Button>();
         }},
        {"a play button under a pane that takes its taps",
         [](UIMainMenu& menu) {
             engine::SceneObject& play = menu.playButton->GetSceneObject();
             engine::SceneObject* pane = AddPane(play.GetTransform().Parent()->GetSceneObject(), "Blocker");
             const RectTransform* from = RectTransform::Of(play);
             RectTransform* rt = RectTransform::Of(*pane);
             rt->anchorMin = from->anchorMin;
             rt->anchorMax = from->anchorMax;
             rt->pivot = from->pivot;
             rt->anchoredPosition = from->anchoredPosition;
             rt->sizeDelta = from->sizeDelta;
         }},
    };
    RegisterContentTypes();
    for (const DeadScreenCase& c : cases) {
        SCOPED_TRACE(c.name);
        tr::HeadlessGame game(2, 5);
        ASSERT_TRUE(game.Started());
        engine::Scene& scene = game.Scene();
        UIMainMenu* menu = scene.Find<UIMainMenu>();
        ASSERT_NE(menu, nullptr);
        ASSERT_NE(menu->playButton.Get(), nullptr);
        c.spoil(*menu);
        const std::string button = menu->playButton->Name();

        engine::LogCapture log;
        testing::internal::CaptureStdout();
        long frame = 0;
        constexpr long LIMIT = 60 * 60;  // a minute: far beyond the taps and their pauses
        for (; !game.Recorder().Finished() && frame < LIMIT; ++frame) scene.Frame(app::HEADLESS_FRAME_SECONDS);
        const std::string out = testing::internal::GetCapturedStdout();

        ASSERT_TRUE(game.Recorder().Finished()) << "still tapping after a minute";
        EXPECT_EQ(game.Recorder().ExitCode(), 1);
        EXPECT_EQ(game.Recorder().EndedLevels(), 1) << "the error line, and no race";
        EXPECT_EQ(log.Count(engine::LogLevel::INFO, "Autoplay taps " + button), app::ScreenPilot::MAX_TAPS);
        EXPECT_EQ(log.Count(engine::LogLevel::ERROR, "Autoplay gives up"), 1);
        const engine::Json line = engine::Json::parse(out, nullptr, false);
        ASSERT_TRUE(line.is_object()) << out;
        EXPECT_EQ(line.value("level", -1), 0);
        EXPECT_EQ(line.value("result", ""), "error");
        EXPECT_EQ(line.value("message", ""),
                  "the button " + button + " did not respond to " + std::to_string(app::ScreenPilot::MAX_TAPS) + " taps");
    }
}

}  // namespace
