// Once warmed up, a UI frame (touch dispatch, raycasts, layout, mesh building) allocates nothing.
#include "UiTestKit.h"

#include "engine/ui/UiRenderer.h"
#include "support/AllocationCounter.h"

using namespace engine;
using namespace engine::ui;

namespace {

class SteadyFrame : public ui_test::UiTest {};

// The scene mixes shapes, a partly filled gauge, auto-sized text, a group and controls, so that
// many paths of layout and mesh building run inside the measured frames.
TEST_F(SteadyFrame, AllocatesNothingOnceWarm) {
    SceneObject* canvas = MakeCanvas("Canvas");
    MakeEventSystem();
    Make<Image>("Back", canvas, ui_test::Stretched())->color = Color(0.2f, 0.2f, 0.2f);
    SceneObject* panel = MakeRect("Panel", canvas, ui_test::Centred({0, 0}, {800, 1200}));
    panel->AddComponent<CanvasGroup>()->alpha = 0.9f;
    Image* play = Make<Image>("Play", panel, ui_test::Centred({0, 200}, {400, 150}));
    play->shape = ImageShape::ROUNDED_RECT;
    play->GetSceneObject().AddComponent<Button>()->onClick.Subscribe([] {});
    Make<TextLabel>("PlayText", &play->GetSceneObject(), ui_test::Stretched())->text = "PLAY";
    Image* gauge = Make<Image>("Gauge", panel, ui_test::Centred({0, -200}, {600, 60}));
    gauge->fillMethod = FillMethod::HORIZONTAL;
    TextLabel* score = Make<TextLabel>("Score", panel, ui_test::Centred({0, 400}, {600, 120}));
    score->text = "Score 1234";
    score->autoSize = true;
    Make<Label>("Level", panel, ui_test::Centred({0, 500}, {600, 120}))->text = "Level 7";
    Image* tog = Make<Image>("Toggle", panel, ui_test::Centred({0, 0}, {120, 120}));
    tog->GetSceneObject().AddComponent<Toggle>();

    UiRenderer ui(*scene);
    // A finger held on the play button and moving: raycasts and dispatch every frame.
    const Vector2 at(270.f, 530.f);
    // Pressed once and not released, so the touch stays down through both the warm-up and the
    // measured frames.
    input.Press(at);
    auto frame = [&](int i) {
        input.MoveTo(at + Vector2(static_cast<float>(i % 3), 0.f));
        // The measured frames also reach 0.5 to 0.9, fills the five warm-up frames never had.
        gauge->fillAmount = static_cast<float>(i % 10) / 10.f;  // values change, sizes do not
        scene->Frame(1.f / 60.f);
        // Built after the scene's frame, so the mesh reflects that frame's changes.
        ui.BuildMesh({SCREEN_W, SCREEN_H});
    };
    // The counter is live: a long string allocates.
    tr::AllocationWindow allocations;
    allocations.Start();
    { std::string probe(100, 'x'); }
    allocations.Stop();
    // With a dead counter the zero expected below would prove nothing, so the test stops here.
    ASSERT_EQ(allocations.Total(), 1);

    for (int i = 0; i < 5; ++i) frame(i);
    // Drops the probe's count of 1; the warm-up frames ran while the counter was stopped.
    allocations.Reset();
    allocations.Start();
    for (int i = 5; i < 25; ++i) frame(i);
    allocations.Stop();
    EXPECT_EQ(allocations.Total(), 0);
    // Drawing nothing would also allocate nothing, so the mesh must hold real content.
    EXPECT_GT(ui.Mesh().QuadCount(), 10u);
}

}  // namespace
