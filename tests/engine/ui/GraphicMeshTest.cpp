// What graphics put into the UI mesh: fills, shapes, group alpha, draw order, text layout,
// sprites and fonts that cannot be read. No graphics device needed.
#include "UiTestKit.h"

#include <stb_image_write.h>

#include <filesystem>
#include <vector>

#include "engine/core/Log.h"
#include "engine/render/Renderer.h"
#include "engine/ui/UiRenderer.h"

using namespace engine;
using namespace engine::ui;

namespace {

// Tests turn UI objects into a mesh on the CPU and then inspect vertices, quads and batches. The
// expected numbers rely on the canvas scale of two local units to one pixel, so an image 200 units
// wide spans 100 pixels, centred on (270, 480).
class UiMesh : public ui_test::UiTest {
protected:
    void SetUp() override {
        // The base set-up has to run first: both the canvas and the renderer below need the scene
        // it provides.
        UiTest::SetUp();
        canvas = MakeCanvas("Canvas");
        ui = std::make_unique<UiRenderer>(*scene);
    }
    void TearDown() override {
        // The renderer was built on a reference to the scene, so it goes before the base fixture
        // takes the scene down.
        ui.reset();
        UiTest::TearDown();
    }
    // Lays out and meshes the current state of the scene. The reference leads to the renderer's
    // own mesh, and the next call replaces its contents instead of adding to them, so read
    // vertices before building again.
    const UiMeshBuilder& Build() {
        ui->BuildMesh({SCREEN_W, SCREEN_H});
        return ui->Mesh();
    }
    /// Screen bounds of quad `q`.
    static UiRect QuadRect(const UiMeshBuilder& m, size_t q) {
        // A quad is four consecutive vertices, so quad 2 starts at vertex 8. The rectangle starts
        // as a single point and grows over the corners, which makes the result independent of
        // corner order. There is no range check: `q` must be below QuadCount().
        UiRect r{m.Vertices()[q * 4].position, m.Vertices()[q * 4].position};
        for (size_t i = 0; i < 4; ++i) {
            r.min = glm::min(r.min, m.Vertices()[q * 4 + i].position);
            r.max = glm::max(r.max, m.Vertices()[q * 4 + i].position);
        }
        return r;
    }
    SceneObject* canvas = nullptr;
    std::unique_ptr<UiRenderer> ui;
};

struct FillCase {
    const char* name;
    FillMethod method;
    // The edge the fill starts from, read according to the method: 0 is left or bottom, 1 is right
    // or top. The radial test further down uses 2 for the top.
    int origin;
    float amount;
    UiRect expected;     // screen pixels; the image is [220, 320] x [455, 505]
    // Compared with vertex 0 and vertex 2 of the quad, its bottom-left and top-right corners.
    Vector2 uvBottomLeft, uvTopRight;
};

class FillGeometry : public UiMesh, public ::testing::WithParamInterface<FillCase> {};

TEST_P(FillGeometry, KeepsThePartShown) {
    const FillCase& c = GetParam();
    Image* img = Make<Image>("Gauge", canvas, ui_test::Centred({0, 0}, {200, 100}));
    img->fillMethod = c.method;
    img->fillOrigin = c.origin;
    img->fillAmount = c.amount;
    const UiMeshBuilder& m = Build();
    // Stops the test here if there is no quad, since the lines below index the vertices directly.
    ASSERT_EQ(m.QuadCount(), 1u);
    const UiRect r = QuadRect(m, 0);
    EXPECT_NEAR(r.min.x, c.expected.min.x, 1e-3f);
    EXPECT_NEAR(r.min.y, c.expected.min.y, 1e-3f);
    EXPECT_NEAR(r.max.x, c.expected.max.x, 1e-3f);
    EXPECT_NEAR(r.max.y, c.expected.max.y, 1e-3f);
    // Texture coordinates follow the kept part (rows from the top: v = 1 at the bottom).
    const UiVertex* v = &m.Vertices()[0];
    EXPECT_NEAR(v[0].uv.x, c.uvBottomLeft.x, 1e-4f);
    EXPECT_NEAR(v[0].uv.y, c.uvBottomLeft.y, 1e-4f);
    EXPECT_NEAR(v[2].uv.x, c.uvTopRight.x, 1e-4f);
    EXPECT_NEAR(v[2].uv.y, c.uvTopRight.y, 1e-4f);
    // The radial test finds its fill amount in this component. A linear fill is already cut into
    // the geometry, so here the value has to stand for a whole shape, or the part shown would be
    // cut a second time.
    EXPECT_GE(v[0].fill.x, 1.f);  // no radial cut
}

INSTANTIATE_TEST_SUITE_P(
    Fills, FillGeometry,
    ::testing::Values(
        FillCase{"NoFillIgnoresAmount", FillMethod::NONE, 0, 0.3f, {{220, 455}, {320, 505}}, {0, 1}, {1, 0}},
        FillCase{"HorizontalFromLeft", FillMethod::HORIZONTAL, 0, 0.25f, {{220, 455}, {245, 505}}, {0, 1}, {0.25f, 0}},
        FillCase{"HorizontalFromRight", FillMethod::HORIZONTAL, 1, 0.25f, {{295, 455}, {320, 505}}, {0.75f, 1}, {1, 0}},
        FillCase{"VerticalFromBottom", FillMethod::VERTICAL, 0, 0.5f, {{220, 455}, {320, 480}}, {0, 1}, {1, 0.5f}},
        FillCase{"VerticalFromTop", FillMethod::VERTICAL, 1, 0.5f, {{220, 480}, {320, 505}}, {0, 0.5f}, {1, 0}},
        FillCase{"OverfullClamps", FillMethod::HORIZONTAL, 0, 1.5f, {{220, 455}, {320, 505}}, {0, 1}, {1, 0}}),
    [](const auto& p) { return std::string(p.param.name); });

TEST_F(UiMesh, AFadeBlendsInFromTransparentAtTheBottomEdgeOverItsHeight) {
    // The image covers [455, 505] on the screen (100 local units tall, two to a pixel); each
    // case lists the quads expected from the bottom up, with the alpha of their lower and upper
    // edges. The fade belongs to the whole image, so a fill that cuts into it keeps its slope.
    struct Band {
        float bottom, top;               // screen pixels
        float alphaBottom, alphaTop;     // 0..1
    };
    struct Case {
        const char* what;
        // In local units, unlike the bands: 40 units are 20 pixels, so the fade ends at 455 + 20 =
        // 475.
        float fadeHeight;
        FillMethod method;
        int origin;
        float amount;
        // The length of this list is also the number of quads expected: a fade that ends inside
        // the part shown splits it into two quads at that height.
        std::vector<Band> bands;
    };
    // With a fill of 0.25 the image stops at 455 + 12.5 = 467.5, and the alpha there is 12.5 / 20
    // = 0.625, not 1. A fade of 500 units is cut to the image's height, so the top edge still
    // reaches full alpha. The fill from the top starts at 480, above the band's end at 475, and so
    // shows no fade.
    const Case cases[] = {
        {"no fade", 0.f, FillMethod::NONE, 0, 1.f, {{455, 505, 1, 1}}},
        {"a band under a plain part", 40.f, FillMethod::NONE, 0, 1.f, {{455, 475, 0, 1}, {475, 505, 1, 1}}},
        {"a fade taller than the image", 500.f, FillMethod::NONE, 0, 1.f, {{455, 505, 0, 1}}},
        {"a fill that ends inside the band", 40.f, FillMethod::VERTICAL, 0, 0.25f, {{455, 467.5f, 0, 0.625f}}},
        {"a fill that keeps only the part above it", 40.f, FillMethod::VERTICAL, 1, 0.5f, {{480, 505, 1, 1}}},
        {"a horizontal fill", 40.f, FillMethod::HORIZONTAL, 0, 0.5f, {{455, 475, 0, 1}, {475, 505, 1, 1}}},
    };
    Image* img = Make<Image>("Shade", canvas, ui_test::Centred({0, 0}, {200, 100}));
    img->color = Color(0.1f, 0.2f, 0.3f, 0.8f);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // One image serves all the cases, so each of the four fields is set every time. A field
        // left out would keep its value from the case before.
        img->fadeHeight = c.fadeHeight;
        img->fillMethod = c.method;
        img->fillOrigin = c.origin;
        img->fillAmount = c.amount;
        const UiMeshBuilder& m = Build();
        ASSERT_EQ(m.QuadCount(), c.bands.size());
        for (size_t q = 0; q < c.bands.size(); ++q) {
            const Band& b = c.bands[q];
            const UiRect r = QuadRect(m, q);
            EXPECT_NEAR(r.min.y, b.bottom, 1e-3f) << "quad " << q;
            EXPECT_NEAR(r.max.y, b.top, 1e-3f) << "quad " << q;
            const UiVertex* v = &m.Vertices()[q * 4];
            // Corners: bottom-left, top-left, top-right, bottom-right.
            for (int corner : {0, 3}) EXPECT_NEAR(v[corner].color[3], 0.8f * 255.f * b.alphaBottom, 1.f) << "quad " << q;
            // The image's own alpha of 0.8 scales the fade: a full edge gives 204, and an edge at
            // 0.625 gives 127.5. The tolerance of 1 leaves room for rounding to a byte.
            for (int corner : {1, 2}) EXPECT_NEAR(v[corner].color[3], 0.8f * 255.f * b.alphaTop, 1.f) << "quad " << q;
            // Blue is 0.3 * 255 = 76.5, stored as 77. It has to stay the same even at the edge
            // where alpha is 0.
            EXPECT_EQ(v[0].color[2], 77) << "the colour itself does not fade";
            // Texture coordinates follow the piece (rows from the top: v = 1 at the bottom).
            EXPECT_NEAR(v[0].uv.y, 1.f - (b.bottom - 455.f) / 50.f, 1e-4f) << "quad " << q;
            // For the lower band, ending at 475, v is 1 - 20 / 50 = 0.6. The upper band starts
            // with the same value, so the picture has no seam where the quad is split.
            EXPECT_NEAR(v[1].uv.y, 1.f - (b.top - 455.f) / 50.f, 1e-4f) << "quad " << q;
        }
    }
}

// Unlike the linear fills, a radial fill leaves the quad at its full size and sends the amount and
// start angle along in the vertices.
TEST_F(UiMesh, RadialFillKeepsTheQuadAndCutsByAngle) {
    Image* img = Make<Image>("Dial", canvas, ui_test::Centred({0, 0}, {200, 200}));
    img->fillMethod = FillMethod::RADIAL;
    img->fillOrigin = 2;  // top
    img->fillAmount = 0.3f;
    const UiMeshBuilder& m = Build();
    ASSERT_EQ(m.QuadCount(), 1u);
    const UiVertex& v = m.Vertices()[0];
    EXPECT_FLOAT_EQ(v.fill.x, 0.3f);
    // Origin 2 becomes a start angle of a quarter turn, in radians.
    EXPECT_FLOAT_EQ(v.fill.y, math::PI * 0.5f);
    EXPECT_EQ(v.fill.z, 1.f);
    // Local coordinates are measured from the shape's centre, in pixels.
    EXPECT_EQ(v.local, Vector2(-50.f, -50.f));
}

TEST_F(UiMesh, EmptyFillDrawsNothing) {
    Image* img = Make<Image>("Gauge", canvas, ui_test::Centred({0, 0}, {200, 100}));
    // NONE is left out on purpose: it ignores the amount, as the fill table shows, and would still
    // draw the image.
    for (FillMethod m : {FillMethod::HORIZONTAL, FillMethod::VERTICAL, FillMethod::RADIAL}) {
        img->fillMethod = m;
        img->fillAmount = 0.f;
        EXPECT_EQ(Build().QuadCount(), 0u);
    }
}

// A corner radius is given in units and halved into pixels: 16 becomes 8. It is capped at half the
// shorter side, so 500 ends up as 25 on an image of 100 x 50 pixels. A circle takes that cap
// whatever its cornerRadius, and a plain rectangle gets 0.
TEST_F(UiMesh, ShapesCarryTheirRadiusInPixels) {
    Image* img = Make<Image>("Shape", canvas, ui_test::Centred({0, 0}, {200, 100}));
    struct Row { ImageShape shape; float radius; float expected; };
    for (const Row& row : {Row{ImageShape::RECT, 16.f, 0.f}, Row{ImageShape::ROUNDED_RECT, 16.f, 8.f},
                           Row{ImageShape::ROUNDED_RECT, 500.f, 25.f}, Row{ImageShape::CIRCLE, 0.f, 25.f}}) {
        img->shape = row.shape;
        img->cornerRadius = row.radius;
        // This refers into the renderer's mesh, so it is read before the next round builds again.
        const UiVertex& v = Build().Vertices()[0];
        EXPECT_FLOAT_EQ(v.shape.z, row.expected) << static_cast<int>(row.shape);
        // The first two components are half the width and half the height in pixels.
        EXPECT_EQ(Vector2(v.shape), Vector2(50.f, 25.f));
    }
}

struct AlphaCase {
    const char* name;
    float outer, inner;
    bool innerIgnoresParents;
    int expectedAlpha;  // of the image's vertices, 0..255; -1: not drawn
};

// Nests two groups, each with its own alpha, around a single red image whose own alpha is 0.8.
// Both group objects are stretched and draw nothing themselves.
class GroupAlpha : public UiMesh, public ::testing::WithParamInterface<AlphaCase> {};

TEST_P(GroupAlpha, MultipliesDownTheTree) {
    const AlphaCase& c = GetParam();
    SceneObject* outer = MakeRect("Outer", canvas, ui_test::Stretched());
    SceneObject* inner = MakeRect("Inner", outer, ui_test::Stretched());
    auto* og = outer->AddComponent<CanvasGroup>();
    og->alpha = c.outer;
    auto* ig = inner->AddComponent<CanvasGroup>();
    ig->alpha = c.inner;
    ig->ignoreParentGroups = c.innerIgnoresParents;
    Image* img = Make<Image>("Image", inner, ui_test::Centred({0, 0}, {10, 10}));
    img->color = Color(1.f, 0.f, 0.f, 0.8f);
    const UiMeshBuilder& m = Build();
    // A hidden image leaves no quad at all, so there is no vertex whose alpha could be read.
    if (c.expectedAlpha < 0) {
        EXPECT_EQ(m.QuadCount(), 0u);
        return;
    }
    ASSERT_EQ(m.QuadCount(), 1u);
    EXPECT_EQ(m.Vertices()[0].color[3], c.expectedAlpha);
    // Group alpha touches only the alpha byte. Red stays at 255, so the vertex colour is not
    // multiplied by alpha.
    EXPECT_EQ(m.Vertices()[0].color[0], 255);
}

// The image alone gives 0.8 * 255 = 204. Two groups at 0.5 leave a quarter of that, 51. When the
// inner group ignores its parents only its own 0.5 counts, giving 102, and for the same reason an
// outer alpha of 0 cannot hide the image in the last case.
INSTANTIATE_TEST_SUITE_P(
    Groups, GroupAlpha,
    ::testing::Values(AlphaCase{"Opaque", 1.f, 1.f, false, 204},
                      AlphaCase{"HalfOfHalf", 0.5f, 0.5f, false, 51},
                      AlphaCase{"InnerIgnoresOuter", 0.5f, 0.5f, true, 102},
                      AlphaCase{"OuterZeroHidesAll", 0.f, 1.f, false, -1},
                      AlphaCase{"IgnoringParentsEscapesAZeroOuter", 0.f, 1.f, true, 204}),
    [](const auto& p) { return std::string(p.param.name); });

TEST_F(UiMesh, DrawOrderIsCanvasOrderThenHierarchy) {
    // Made before the images of the first canvas, yet expected last: the order number 3 decides,
    // not the order of creation.
    SceneObject* top = MakeCanvas("Top", 3);
    Make<Image>("TopImage", top, ui_test::Centred({0, 0}, {10, 10}))->color = Color(0, 0, 1);
    Make<Image>("First", canvas, ui_test::Centred({0, 0}, {10, 10}))->color = Color(1, 0, 0);
    Image* parent = Make<Image>("Second", canvas, ui_test::Centred({0, 0}, {10, 10}));
    parent->color = Color(0, 1, 0);
    Make<Image>("Child", &parent->GetSceneObject(), ui_test::Centred({0, 0}, {10, 10}))->color = Color(1, 1, 1);
    // An inactive object adds no quad, which is why four are expected from five images.
    Make<Image>("Hidden", canvas, ui_test::Centred({0, 0}, {10, 10}))->GetSceneObject().SetActive(false);
    const UiMeshBuilder& m = Build();
    ASSERT_EQ(m.QuadCount(), 4u);
    // Reads the colour of a quad's first vertex. Every image here has its own colour, so the
    // colour tells which image was drawn at that position.
    auto rgb = [&](size_t q) {
        const std::uint8_t* c = m.Vertices()[q * 4].color;
        return std::array<int, 3>{c[0], c[1], c[2]};
    };
    EXPECT_EQ(rgb(0), (std::array<int, 3>{255, 0, 0}));
    EXPECT_EQ(rgb(1), (std::array<int, 3>{0, 255, 0}));
    EXPECT_EQ(rgb(2), (std::array<int, 3>{255, 255, 255}));
    EXPECT_EQ(rgb(3), (std::array<int, 3>{0, 0, 255}));
    // Plain quads in a row share one batch.
    EXPECT_EQ(m.Batches().size(), 1u);
}

TEST_F(UiMesh, TouchCatcherDrawsNothing) {
    // It is made and stretched like any other graphic, so the empty mesh comes from its type and
    // not from a missing size.
    Make<TouchCatcher>("Catcher", canvas, ui_test::Stretched());
    EXPECT_EQ(Build().QuadCount(), 0u);
}

// ---- text ------------------------------------------------------------------------------------

TEST_F(UiMesh, LabelTextIsReadAndWritten) {
    Label* label = Make<Label>("Score", canvas, ui_test::Centred({0, 0}, {600, 100}));
    TextLabel* fancy = Make<TextLabel>("Coins", canvas, ui_test::Centred({0, 200}, {600, 100}));
    // One text goes in through the setter and the other straight into the field. Text() has to
    // return both.
    label->SetText("12");
    fancy->text = "AB C";
    EXPECT_EQ(label->Text(), "12");
    EXPECT_EQ(fancy->Text(), "AB C");
    const UiMeshBuilder& m = Build();
    // Without a font there would be no glyph quads, and the counts below would fail for a reason
    // that has nothing to do with layout.
    ASSERT_TRUE(label->GetFont().IsLoaded()) << "DejaVu Sans is needed for the text tests";
    // One quad per visible glyph (the space has none), all from the font atlas.
    EXPECT_EQ(m.QuadCount(), 5u);
    for (const UiBatch& b : m.Batches()) EXPECT_EQ(b.texture.kind, UiTextureKey::Kind::FONT);
    label->SetText("");
    // The emptied label contributes nothing, which leaves A, B and C of the other one.
    EXPECT_EQ(Build().QuadCount(), 3u);
}

struct AlignCase {
    const char* name;
    TextAlign align;
    int column;  // 0 left, 1 centre, 2 right
    int row;     // 0 top, 1 middle, 2 bottom
};

// Checks where the visible glyphs end up, not the layout box, so the comparisons need some slack.
class TextAlignment : public UiMesh, public ::testing::WithParamInterface<AlignCase> {};

TEST_P(TextAlignment, PlacesTheBlockInTheRect) {
    const AlignCase& c = GetParam();
    // 600 x 400 units = [120, 420] x [380, 580] px; font size 40 units = 20 px lines.
    Label* label = Make<Label>("Text", canvas, ui_test::Centred({0, 0}, {600, 400}));
    label->fontSize = 40.f;
    label->alignment = c.align;
    label->text = "HH";
    const UiMeshBuilder& m = Build();
    ASSERT_EQ(m.QuadCount(), 2u);
    // The ink is the union of both glyph quads, since the block is aligned as a whole and not
    // letter by letter.
    UiRect ink = QuadRect(m, 0);
    const UiRect second = QuadRect(m, 1);
    ink.min = glm::min(ink.min, second.min);
    ink.max = glm::max(ink.max, second.max);
    const float slack = 6.f;  // side bearings and the space above the capitals
    switch (c.column) {
        case 0: EXPECT_NEAR(ink.min.x, 120.f, slack); break;
        case 1: EXPECT_NEAR(ink.Centre().x, 270.f, slack); break;
        case 2: EXPECT_NEAR(ink.max.x, 420.f, slack); break;
    }
    switch (c.row) {
        // The top and bottom rows are checked from both sides: the ink has to stay inside the
        // rectangle and still come within 6 pixels of its edge, so between 574 and 580 for the top
        // row.
        case 0: EXPECT_LT(ink.max.y, 580.f); EXPECT_GT(ink.max.y, 580.f - slack); break;
        case 1: EXPECT_NEAR(ink.Centre().y, 480.f, slack); break;
        case 2: EXPECT_GT(ink.min.y, 380.f); EXPECT_LT(ink.min.y, 380.f + slack); break;
    }
}

// Between them the cases use each column and each row at least once.
INSTANTIATE_TEST_SUITE_P(Anchors, TextAlignment,
                         ::testing::Values(AlignCase{"UpperLeft", TextAlign::UPPER_LEFT, 0, 0},
                                           AlignCase{"MiddleCenter", TextAlign::MIDDLE_CENTER, 1, 1},
                                           AlignCase{"LowerRight", TextAlign::LOWER_RIGHT, 2, 2},
                                           AlignCase{"MiddleLeft", TextAlign::MIDDLE_LEFT, 0, 1},
                                           AlignCase{"UpperRight", TextAlign::UPPER_RIGHT, 2, 0}),
                         [](const auto& p) { return std::string(p.param.name); });

struct MeasureCase {
    const char* name;
    const char* text;
    float wrapWidth;  // units; 0: no wrapping
    int lines;
};

// Measuring needs a font but no scene or canvas, hence the plain test base instead of UiMesh.
class TextMeasure : public ::testing::TestWithParam<MeasureCase> {};

TEST_P(TextMeasure, CountsLines) {
    const MeasureCase& c = GetParam();
    const Font& font = Font::Get(Font::DEFAULT_PATH);
    ASSERT_TRUE(font.IsLoaded());
    const TextExtent e = TextGraphic::Measure(font, c.text, 20.f, 1.f, c.wrapWidth);
    // Empty text has no lines, while a trailing break opens a second one. A word too long for the
    // width is split: ten H at a width of 40 fit three to a line, giving 3 + 3 + 3 + 1, four
    // lines.
    EXPECT_EQ(e.lines, c.lines);
    // The height follows from the line count alone: three lines at size 20 are 60 high, whatever
    // the letters in them.
    EXPECT_FLOAT_EQ(e.height, 20.f * static_cast<float>(c.lines));
    if (c.wrapWidth > 0.f) {
        EXPECT_LE(e.width, c.wrapWidth);
    }
}

// At size 20 a capital is roughly 12 to 14 units wide.
INSTANTIATE_TEST_SUITE_P(
    Lines, TextMeasure,
    ::testing::Values(MeasureCase{"Empty", "", 0.f, 0}, MeasureCase{"OneLine", "HELLO WORLD", 0.f, 1},
                      MeasureCase{"Breaks", "A\nB\nC", 0.f, 3}, MeasureCase{"TrailingBreak", "A\n", 0.f, 2},
                      MeasureCase{"WrapsAtSpace", "HELLO WORLD", 80.f, 2},
                      MeasureCase{"WideEnoughNoWrap", "HELLO WORLD", 400.f, 1},
                      MeasureCase{"LongWordBreaksInside", "HHHHHHHHHH", 40.f, 4}),
    [](const auto& p) { return std::string(p.param.name); });

TEST_F(UiMesh, AutoSizeFitsTheRect) {
    TextLabel* t = Make<TextLabel>("Title", canvas, ui_test::Centred({0, 0}, {300, 100}));
    t->autoSize = true;
    t->fontSizeMin = 10.f;
    t->fontSizeMax = 90.f;
    // With wrapping off the text stays on one line, so the long title is limited by the
    // rectangle's width of 300 units.
    t->wrap = false;
    t->text = "OK";
    // The size follows the current fields without a mesh being built first. Short text would fit
    // at more than 90, so the maximum holds it.
    EXPECT_FLOAT_EQ(t->DrawnFontSize(), 90.f);
    t->text = "A MUCH LONGER TITLE";
    const float s = t->DrawnFontSize();
    EXPECT_LT(s, 90.f);
    EXPECT_GE(s, 10.f);
    const TextExtent e = TextGraphic::Measure(t->GetFont(), t->text, s, 1.f, 0.f);
    EXPECT_LE(e.width, 300.f + 0.01f);
    // One unit more has to overflow. Together with the check above, this shows that the size is
    // within a unit of the largest that fits, and not merely some size that does.
    EXPECT_GT(TextGraphic::Measure(t->GetFont(), t->text, s + 1.f, 1.f, 0.f).width, 300.f);
    // Never below the minimum, even when nothing fits.
    t->fontSizeMin = 40.f;
    EXPECT_FLOAT_EQ(t->DrawnFontSize(), 40.f);
}

TEST_F(UiMesh, MissingFontLogsOnceAndDrawsNothing) {
    // The capture has to exist before the first build, as that is when the error is logged.
    LogCapture capture;
    Label* label = Make<Label>("Text", canvas, ui_test::Centred({0, 0}, {600, 100}));
    label->fontPath = "/no/such/font-for-ui-tests.ttf";
    label->text = "Hello";
    Make<Image>("Box", canvas, ui_test::Centred({0, 0}, {10, 10}));
    // The one quad is the box: a label without a usable font must not keep other graphics from
    // being drawn.
    EXPECT_EQ(Build().QuadCount(), 1u);
    // The second build tries the same path again. It has to give the same mesh without a second
    // message.
    EXPECT_EQ(Build().QuadCount(), 1u);
    EXPECT_EQ(capture.Count(LogLevel::ERROR, "font-for-ui-tests"), 1);
}

TEST_F(UiMesh, CaretShowsWhereTheFieldEdits) {
    Label* label = Make<Label>("Text", canvas, ui_test::Centred({0, 0}, {600, 100}));
    label->alignment = TextAlign::MIDDLE_LEFT;
    label->text = "HH";
    // Position 1 is after the first letter. The flag says whether the caret is visible at this
    // moment.
    label->SetCaret(1, true);
    const UiMeshBuilder& m = Build();
    ASSERT_EQ(m.QuadCount(), 3u);
    // Glyph, caret (plain), glyph: the caret sits between the two letters.
    ASSERT_EQ(m.Batches().size(), 3u);
    // The caret has no glyph and uses the plain white texture. That breaks the run of font quads
    // in two, hence three batches for three quads.
    EXPECT_EQ(m.Batches()[1].texture.kind, UiTextureKey::Kind::WHITE);
    EXPECT_GT(QuadRect(m, 1).min.x, QuadRect(m, 0).min.x);
    EXPECT_LT(QuadRect(m, 1).max.x, QuadRect(m, 2).max.x);
    label->SetCaret(1, false);  // blink phase off
    EXPECT_EQ(Build().QuadCount(), 2u);
    label->text.clear();
    label->SetCaret(0, true);
    // An empty field still shows its caret, although there is no glyph to place it against.
    EXPECT_EQ(Build().QuadCount(), 1u);
}

// ---- sprites ---------------------------------------------------------------------------------

TEST_F(UiMesh, SpriteFromPngAndMissingSpriteFallsBack) {
    const std::filesystem::path dir = std::filesystem::temp_directory_path() / "tr-ui-sprite-test";
    std::filesystem::create_directories(dir);
    const std::string file = (dir / "dot.png").string();
    // Three pixels wide and two high, four bytes to a pixel, upper row first: red, green, blue,
    // then white, black and a dark grey.
    const std::uint8_t px[2 * 3 * 4] = {255, 0, 0, 255, 0, 255, 0, 255, 0, 0, 255, 255,
                                        255, 255, 255, 255, 0, 0, 0, 255, 9, 9, 9, 255};
    // The last argument is the length of a row in bytes, 12 here. The function returns 0 when it
    // cannot write the file.
    ASSERT_NE(stbi_write_png(file.c_str(), 3, 2, 4, px, 3 * 4), 0);

    Image* img = Make<Image>("Icon", canvas, ui_test::Centred({0, 0}, {10, 10}));
    img->shape = ImageShape::SPRITE;
    img->sprite = file;
    const UiMeshBuilder& m = Build();
    ASSERT_EQ(m.Batches().size(), 1u);
    EXPECT_EQ(m.Batches()[0].texture.kind, UiTextureKey::Kind::SPRITE);
    const UiSprite& s = UiSprite::Get(file);
    EXPECT_EQ(s.width, 3);
    EXPECT_EQ(s.height, 2);
    // Bytes 4 and 5 are red and green of the second pixel in the upper row, which is green. Had
    // the rows been flipped, the black pixel would be here and byte 5 would be 0.
    EXPECT_EQ(s.rgba[4], 0);
    EXPECT_EQ(s.rgba[5], 255);

    LogCapture capture;
    img->sprite = (dir / "missing.png").string();
    // The image is still drawn, only with the plain white texture in place of the picture.
    EXPECT_EQ(Build().Batches()[0].texture.kind, UiTextureKey::Kind::WHITE);
    // Builds once more so that the count below can show that the failure is logged a single time.
    Build();
    EXPECT_EQ(capture.Count(LogLevel::ERROR, "missing.png"), 1);
    std::filesystem::remove_all(dir);
}

}  // namespace

// ---- what reaches the rasteriser -------------------------------------------------------------

namespace {

struct LeftOutCase {
    const char* name;
    Vector2 halfScreens;  // where an image of 100 x 100 pixels is centred, in half screens from the middle
    Vector2 pixels;       // and then moved by this many pixels
    float alpha;
    bool drawn;
};

// A quad is dropped when it lies wholly off the screen or is fully transparent. One that still
// touches the screen or has the slightest alpha must stay.
class QuadsLeftOut : public UiMesh, public ::testing::WithParamInterface<LeftOutCase> {};

TEST_P(QuadsLeftOut, OnlyQuadsThatCanChangeAPixelAreDrawn) {
    const LeftOutCase& c = GetParam();
    // The cases are given in pixels but a rectangle is set in canvas units, so positions and sizes
    // are divided by the canvas scale.
    const float unitsPerPixel = 1.f / canvas->Find<Canvas>()->ScaleFactor();
    // PastTheRightEdge is centred 270 + 60 = 330 pixels right of the middle, so its left side is
    // at 280, 10 pixels beyond the edge at 270. JustOnTheLeftEdge is centred at -270 - 45 = -315
    // and reaches to -265, which leaves 5 pixels on the screen.
    const Vector2 position = (c.halfScreens * Vector2(SCREEN_W, SCREEN_H) * 0.5f + c.pixels) * unitsPerPixel;
    Image* img = Make<Image>("Image", canvas, ui_test::Centred(position, Vector2(100.f) * unitsPerPixel));
    img->color = Color(1.f, 1.f, 1.f, c.alpha);
    const UiMeshBuilder& m = Build();
    EXPECT_EQ(m.QuadCount(), c.drawn ? 1u : 0u);
}

// An alpha of 0.003 is 0.765 of a byte step, which rounds to 1 and not to 0, so that image can
// still change a pixel.
INSTANTIATE_TEST_SUITE_P(
    Mesh, QuadsLeftOut,
    ::testing::Values(LeftOutCase{"Centred", {0, 0}, {0, 0}, 1.f, true},
                      LeftOutCase{"FaintButVisible", {0, 0}, {0, 0}, 0.003f, true},
                      LeftOutCase{"FullyTransparent", {0, 0}, {0, 0}, 0.f, false},
                      LeftOutCase{"HalfOffTheRightEdge", {1, 0}, {0, 0}, 1.f, true},
                      LeftOutCase{"JustOnTheLeftEdge", {-1, 0}, {-45, 0}, 1.f, true},
                      LeftOutCase{"PastTheRightEdge", {1, 0}, {60, 0}, 1.f, false},
                      LeftOutCase{"BelowTheBottom", {0, -1}, {0, -60}, 1.f, false},
                      LeftOutCase{"AboveTheTop", {0, 1}, {0, 60}, 1.f, false}),
    [](const auto& p) { return std::string(p.param.name); });

}  // namespace

// Batches follow the draw order. The last two images are opaque like the first one but cannot join
// its batch, because the blended quads between them have to be drawn in between.
TEST_F(UiMesh, OpaquePlainQuadsAreBatchedApartFromBlendedOnes) {
    Make<Image>("Back", canvas, ui_test::Centred({0, 0}, {100, 100}));
    Make<Image>("Tinted", canvas, ui_test::Centred({0, 0}, {50, 50}))->color = Color(1.f, 0.f, 0.f, 0.5f);
    // Its colour is left alone: the rounded shape is enough to put the quad among the blended
    // ones.
    Make<Image>("Button", canvas, ui_test::Centred({0, 0}, {50, 50}))->shape = ImageShape::ROUNDED_RECT;
    Make<Image>("Front", canvas, ui_test::Centred({0, 0}, {20, 20}));
    Make<Image>("Front2", canvas, ui_test::Centred({0, 10}, {20, 20}));
    const UiMeshBuilder& m = Build();
    ASSERT_EQ(m.QuadCount(), 5u);
    ASSERT_EQ(m.Batches().size(), 3u);
    EXPECT_TRUE(m.Batches()[0].opaque);
    EXPECT_FALSE(m.Batches()[1].opaque) << "a translucent quad and a rounded one blend";
    EXPECT_EQ(m.Batches()[1].quadCount, 2u);
    EXPECT_TRUE(m.Batches()[2].opaque);
    EXPECT_EQ(m.Batches()[2].quadCount, 2u);
}
