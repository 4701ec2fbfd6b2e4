// The screens' canvas keeps the whole 1080 x 1920 layout on any screen: one side of the canvas is
// the reference's, the other at least as long, whether the screen is the reference's shape, a
// tall phone, a landscape window or a square; a resized window is followed at its next frame.
#include "../../engine/ui/UiTestKit.h"
#include "game/screens/UICanvasFit.h"

namespace {

class CanvasFit : public ui_test::UiTest {};

TEST_F(CanvasFit, TheWholeReferenceLayoutStaysOnEveryScreen) {
    struct Case {
        float w, h;          // screen pixels
        bool heightFitted;   // else the width is
    } cases[] = {
        {540.f, 960.f, false}, {1080.f, 2400.f, false}, {900.f, 700.f, true}, {1920.f, 1080.f, true}, {800.f, 800.f, true},
        {360.f, 960.f, false},
    };
    engine::SceneObject* ui = MakeCanvas("UI");
    auto* canvas = ui->Find<engine::ui::Canvas>();
    canvas->matchWidthOrHeight = 0.5f;  // what the fit replaces
    ui->AddComponent<UICanvasFit>();
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.w << "x" << c.h);
        engine::ui::Canvas::SetScreenSize({c.w, c.h});
        scene->Frame(1.f / 60.f);
        const engine::Vector2 size = canvas->CanvasSize();
        EXPECT_GE(size.x, 1080.f - 0.5f);
        EXPECT_GE(size.y, 1920.f - 0.5f);
        EXPECT_NEAR(c.heightFitted ? size.y : size.x, c.heightFitted ? 1920.f : 1080.f, 0.5f);
    }
}

}  // namespace
