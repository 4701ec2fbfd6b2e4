// Once warmed up, a UI frame (touch dispatch, raycasts, layout, mesh building) allocates nothing.
// Counted by replacing the global allocation functions of this test program; only calls made
// while counting is on are counted. Every plain form is replaced together, so whatever
// allocates with one (the GL driver included) frees with its partner.
#include "UiTestKit.h"

#include <cstdlib>
#include <new>

#include "engine/ui/UiRenderer.h"

namespace {
bool counting = false;
long allocations = 0;
}  // namespace

void* operator new(std::size_t n) {
    if (counting) ++allocations;
    if (void* p = std::malloc(n ? n : 1)) return p;
    throw std::bad_alloc();
}
void* operator new[](std::size_t n) {
    if (counting) ++allocations;
    if (void* p = std::malloc(n ? n : 1)) return p;
    throw std::bad_alloc();
}
void* operator new(std::size_t n, const std::nothrow_t&) noexcept {
    if (counting) ++allocations;
    return std::malloc(n ? n : 1);
}
void* operator new[](std::size_t n, const std::nothrow_t&) noexcept {
    if (counting) ++allocations;
    return std::malloc(n ? n : 1);
}
void operator delete(void* p, const std::nothrow_t&) noexcept { std::free(p); }
void operator delete[](void* p, const std::nothrow_t&) noexcept { std::free(p); }
void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t) noexcept { std::free(p); }

using namespace engine;
using namespace engine::ui;

namespace {

class SteadyFrame : public ui_test::UiTest {};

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
    input.Press(at);
    auto frame = [&](int i) {
        input.MoveTo(at + Vector2(static_cast<float>(i % 3), 0.f));
        gauge->fillAmount = static_cast<float>(i % 10) / 10.f;  // values change, sizes do not
        scene->Frame(1.f / 60.f);
        ui.BuildMesh({SCREEN_W, SCREEN_H});
    };
    // The counter is live: a long string allocates.
    counting = true;
    { std::string probe(100, 'x'); }
    counting = false;
    ASSERT_EQ(allocations, 1);

    for (int i = 0; i < 5; ++i) frame(i);
    allocations = 0;
    counting = true;
    for (int i = 5; i < 25; ++i) frame(i);
    counting = false;
    EXPECT_EQ(allocations, 0);
    EXPECT_GT(ui.Mesh().QuadCount(), 10u);
}

}  // namespace
