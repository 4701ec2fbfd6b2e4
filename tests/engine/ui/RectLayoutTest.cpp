// Rectangles laid out through the hierarchy under a scaled canvas, and the canvas's scale.
#include "UiTestKit.h"

#include "engine/core/Transform.h"

using namespace engine;
using namespace engine::ui;
using ui_test::Place;

namespace {

struct CanvasScaleCase {
    const char* name;
    Vector2 screen;
    CanvasScaleMode mode;
    float match;
    float constant;
    float expected;
};

class CanvasScale : public ui_test::UiTest, public ::testing::WithParamInterface<CanvasScaleCase> {};

TEST_P(CanvasScale, FitsReferenceToScreen) {
    const CanvasScaleCase& c = GetParam();
    Canvas::SetScreenSize(c.screen);
    SceneObject* o = MakeCanvas("Canvas");
    Canvas* canvas = o->Find<Canvas>();
    canvas->scaleMode = c.mode;
    canvas->matchWidthOrHeight = c.match;
    canvas->scaleFactor = c.constant;
    EXPECT_NEAR(canvas->ScaleFactor(), c.expected, 1e-4f);
    const Vector2 size = canvas->CanvasSize();
    EXPECT_NEAR(size.x * c.expected, c.screen.x, 1e-2f);
    EXPECT_NEAR(size.y * c.expected, c.screen.y, 1e-2f);
    // The canvas covers the screen exactly, and its rectangle's fields say so.
    auto* rt = o->Find<RectTransform>();
    const UiRect r = rt->WorldRect();
    EXPECT_NEAR(rt->sizeDelta.x, size.x, 1e-2f);
    EXPECT_NEAR(rt->sizeDelta.y, size.y, 1e-2f);
    EXPECT_NEAR(o->GetTransform().LocalScale().x, c.expected, 1e-4f);
    EXPECT_NEAR(r.min.x, 0.f, 1e-2f);
    EXPECT_NEAR(r.min.y, 0.f, 1e-2f);
    EXPECT_NEAR(r.max.x, c.screen.x, 1e-2f);
    EXPECT_NEAR(r.max.y, c.screen.y, 1e-2f);
}

INSTANTIATE_TEST_SUITE_P(
    Screens, CanvasScale,
    ::testing::Values(
        CanvasScaleCase{"HalfSizePhone", {540, 960}, CanvasScaleMode::SCALE_WITH_SCREEN_SIZE, 0.f, 1.f, 0.5f},
        CanvasScaleCase{"ReferencePhone", {1080, 1920}, CanvasScaleMode::SCALE_WITH_SCREEN_SIZE, 0.f, 1.f, 1.f},
        CanvasScaleCase{"SquareFitWidth", {1080, 1080}, CanvasScaleMode::SCALE_WITH_SCREEN_SIZE, 0.f, 1.f, 1.f},
        CanvasScaleCase{"SquareFitHeight", {1080, 1080}, CanvasScaleMode::SCALE_WITH_SCREEN_SIZE, 1.f, 1.f, 0.5625f},
        // Half way blends in log space: the geometric mean of the two fits.
        CanvasScaleCase{"SquareBlend", {1080, 1080}, CanvasScaleMode::SCALE_WITH_SCREEN_SIZE, 0.5f, 1.f, 0.75f},
        CanvasScaleCase{"MatchOutOfRangeClamps", {1080, 1080}, CanvasScaleMode::SCALE_WITH_SCREEN_SIZE, 3.f, 1.f, 0.5625f},
        CanvasScaleCase{"ConstantPixels", {540, 960}, CanvasScaleMode::CONSTANT_PIXEL_SIZE, 0.f, 2.f, 2.f},
        CanvasScaleCase{"ZeroConstantFallsBackToOne", {540, 960}, CanvasScaleMode::CONSTANT_PIXEL_SIZE, 0.f, 0.f, 1.f}),
    [](const auto& p) { return std::string(p.param.name); });

struct RectCase {
    const char* name;
    Place place;
    UiRect expected;  // screen pixels
};

class RectLayout : public ui_test::UiTest, public ::testing::WithParamInterface<RectCase> {};

// A 400 x 200 panel moved (100, -50) from the centre of the canvas (0.5 px per unit): its
// screen rect is [220, 420] x [405, 505], centre (320, 455).
TEST_P(RectLayout, ChildRectOnScreen) {
    const RectCase& c = GetParam();
    SceneObject* canvas = MakeCanvas("Canvas");
    SceneObject* panel = MakeRect("Panel", canvas, ui_test::Centred({100, -50}, {400, 200}));
    SceneObject* child = MakeRect("Child", panel, c.place);
    const UiRect panelRect = panel->Find<RectTransform>()->WorldRect();
    EXPECT_NEAR(panelRect.min.x, 220.f, 1e-3f);
    EXPECT_NEAR(panelRect.max.y, 505.f, 1e-3f);

    const UiRect r = child->Find<RectTransform>()->WorldRect();
    EXPECT_NEAR(r.min.x, c.expected.min.x, 1e-3f);
    EXPECT_NEAR(r.min.y, c.expected.min.y, 1e-3f);
    EXPECT_NEAR(r.max.x, c.expected.max.x, 1e-3f);
    EXPECT_NEAR(r.max.y, c.expected.max.y, 1e-3f);
    // The rectangle's size is in canvas units: twice the pixels.
    const Vector2 size = child->Find<RectTransform>()->Size();
    EXPECT_NEAR(size.x, (c.expected.max.x - c.expected.min.x) * 2.f, 1e-3f);
    EXPECT_NEAR(size.y, (c.expected.max.y - c.expected.min.y) * 2.f, 1e-3f);
}

INSTANTIATE_TEST_SUITE_P(
    Anchors, RectLayout,
    ::testing::Values(
        RectCase{"StretchWithInset", {{0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0}, {-20, -20}}, {{225, 410}, {415, 500}}},
        RectCase{"BottomLeftCorner", {{0, 0}, {0, 0}, {0, 0}, {10, 10}, {50, 30}}, {{225, 410}, {250, 425}}},
        RectCase{"TopRightCorner", {{1, 1}, {1, 1}, {1, 1}, {-10, -10}, {100, 40}}, {{365, 480}, {415, 500}}},
        RectCase{"HorizontalStretchBottomPivot", {{0, 0.5f}, {1, 0.5f}, {0.5f, 0}, {0, 0}, {0, 60}}, {{220, 455}, {420, 485}}},
        RectCase{"TopLeftPivotAtCentre", {{0.5f, 0.5f}, {0.5f, 0.5f}, {0, 1}, {0, 0}, {100, 100}}, {{320, 405}, {370, 455}}},
        RectCase{"OffsetAnchorsWithPosition", {{0.25f, 0}, {0.75f, 0.5f}, {0.5f, 0.5f}, {20, 0}, {0, 0}}, {{280, 405}, {380, 455}}}),
    [](const auto& p) { return std::string(p.param.name); });

using RectSync = ui_test::UiTest;

TEST_F(RectSync, MovingTheTransformMovesTheAnchoredPosition) {
    SceneObject* canvas = MakeCanvas("Canvas");
    SceneObject* o = MakeRect("Box", canvas, ui_test::Centred({0, 0}, {100, 100}));
    auto* rt = o->Find<RectTransform>();
    rt->LayoutChain();
    // Code elsewhere (an animator, alignment to a world point) moves the transform.
    o->GetTransform().SetLocalPosition({30.f, -40.f, 0.f});
    const UiRect r = rt->WorldRect();
    EXPECT_EQ(rt->anchoredPosition, Vector2(30.f, -40.f));
    EXPECT_NEAR(r.Centre().x, 270.f + 15.f, 1e-3f);
    EXPECT_NEAR(r.Centre().y, 480.f - 20.f, 1e-3f);
    // And the other way round: a new anchored position moves the transform.
    rt->anchoredPosition = {-10.f, 0.f};
    rt->LayoutChain();
    EXPECT_NEAR(o->GetTransform().LocalPosition().x, -10.f, 1e-4f);
    EXPECT_NEAR(rt->WorldRect().Centre().x, 265.f, 1e-3f);
}

TEST_F(RectSync, ScreenChangeRelaysOutStretchedChildren) {
    SceneObject* canvas = MakeCanvas("Canvas");
    SceneObject* bar = MakeRect("Bar", canvas, {{0, 1}, {1, 1}, {0.5f, 1}, {0, 0}, {0, 100}});
    auto* rt = bar->Find<RectTransform>();
    UiRect r = rt->WorldRect();
    EXPECT_NEAR(r.min.x, 0.f, 1e-3f);
    EXPECT_NEAR(r.max.x, 540.f, 1e-3f);
    EXPECT_NEAR(r.max.y, 960.f, 1e-3f);
    EXPECT_NEAR(r.min.y, 910.f, 1e-3f);
    // A wider screen of the same width fit: more canvas units tall, bar stays on top.
    Canvas::SetScreenSize({540.f, 1200.f});
    r = rt->WorldRect();
    EXPECT_NEAR(r.max.y, 1200.f, 1e-3f);
    EXPECT_NEAR(r.min.y, 1150.f, 1e-3f);
    EXPECT_NEAR(r.max.x, 540.f, 1e-3f);
}

TEST_F(RectSync, ContainsPointFollowsRotation) {
    SceneObject* canvas = MakeCanvas("Canvas");
    SceneObject* o = MakeRect("Bar", canvas, ui_test::Centred({0, 0}, {400, 40}));
    auto* rt = o->Find<RectTransform>();
    EXPECT_TRUE(rt->ContainsScreenPoint({270.f + 90.f, 480.f}));
    EXPECT_FALSE(rt->ContainsScreenPoint({270.f, 480.f + 90.f}));
    o->GetTransform().SetLocalEulerAngles({0.f, 0.f, 90.f});
    EXPECT_FALSE(rt->ContainsScreenPoint({270.f + 90.f, 480.f}));
    EXPECT_TRUE(rt->ContainsScreenPoint({270.f, 480.f + 90.f}));
}

TEST_F(RectSync, ViewportPointPlacementLandsOnThatScreenPoint) {
    // Over-the-world markers are placed from a viewport point v through the canvas's rectangle:
    // local = v * S - S / 2 - (P - C) / k, with S the canvas size delta, C its world position,
    // k its x scale and P the world position of the marker's parent.
    SceneObject* canvas = MakeCanvas("Canvas");
    SceneObject* panel = MakeRect("Panel", canvas, ui_test::Centred({120, -300}, {500, 500}));
    SceneObject* marker = MakeRect("Marker", panel, ui_test::Centred({0, 0}, {40, 40}));
    auto* canvasRect = canvas->Find<RectTransform>();
    marker->Find<RectTransform>()->LayoutChain();
    const Vector2 v(0.25f, 0.8f);
    const Vector2 S = canvasRect->sizeDelta;
    const Vector3 C = canvas->GetTransform().Position();
    const float k = canvas->GetTransform().LocalScale().x;
    const Vector3 P = panel->GetTransform().Position();
    marker->GetTransform().SetLocalPosition(
        {v.x * S.x - S.x / 2 - (P.x - C.x) / k, v.y * S.y - S.y / 2 - (P.y - C.y) / k, 0.f});
    const UiRect r = marker->Find<RectTransform>()->WorldRect();
    EXPECT_NEAR(r.Centre().x, v.x * SCREEN_W, 1e-2f);
    EXPECT_NEAR(r.Centre().y, v.y * SCREEN_H, 1e-2f);
}

TEST_F(RectSync, ElementWithoutCanvasHasOnlyItsSizeDelta) {
    SceneObject* plain = scene->CreateObject("Plain");
    SceneObject* o = MakeRect("Box", plain, {{0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0}, {10, 20}});
    EXPECT_EQ(o->Find<RectTransform>()->Size(), Vector2(10.f, 20.f));
}

}  // namespace
