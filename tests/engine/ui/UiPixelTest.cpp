// A small canvas drawn off-screen over the 3D renderer's picture and checked pixel by pixel.
#include "UiTestKit.h"

#include <vector>

#include "engine/render/GraphicsDevice.h"
#include "engine/render/Renderer.h"
#include "engine/ui/UiRenderer.h"

using namespace engine;
using namespace engine::ui;

namespace {

// A 108 x 192 picture: the 1080 x 1920 reference canvas at 0.1 pixels per unit.
class UiPixels : public ui_test::UiTest {
protected:
    static constexpr int W = 108;
    static constexpr int H = 192;

    void SetUp() override {
        UiTest::SetUp();
        DeviceDesc desc;
        desc.kind = BackendKind::OFFSCREEN;
        desc.width = W;
        desc.height = H;
        desc.samples = 0;
        std::string error;
        device = GraphicsDevice::Create(desc, error);
        if (!device) GTEST_SKIP() << "EGL off-screen rendering is not available here: " << error;
        renderer = std::make_unique<Renderer>(*scene, *device);
        ui = std::make_unique<UiRenderer>(*scene, renderer.get());
        canvas = MakeCanvas("Canvas");
    }
    void TearDown() override {
        ui.reset();
        renderer.reset();
        device.reset();
        UiTest::TearDown();
    }

    /// One render step (3D picture, then the UI as its overlay), read back.
    void Draw() {
        renderer->OnRender();
        ASSERT_TRUE(renderer->ReadPixels(rgba, width, height));
    }
    /// Pixel at (x, y) with y from the BOTTOM, as the canvas counts.
    Color At(int x, int y) const {
        const std::uint8_t* p = rgba.data() + (static_cast<size_t>(H - 1 - y) * W + static_cast<size_t>(x)) * 4;
        return {p[0] / 255.f, p[1] / 255.f, p[2] / 255.f, p[3] / 255.f};
    }
    static bool IsRed(const Color& c) { return c.r > 0.8f && c.g < 0.2f && c.b < 0.2f; }
    static bool IsGreen(const Color& c) { return c.g > 0.8f && c.r < 0.2f && c.b < 0.2f; }
    static bool IsDark(const Color& c) { return c.r < 0.3f && c.g < 0.3f && c.b < 0.3f; }
    int DarkPixelsIn(int x0, int y0, int x1, int y1) const {
        int n = 0;
        for (int y = y0; y < y1; ++y)
            for (int x = x0; x < x1; ++x) n += IsDark(At(x, y)) ? 1 : 0;
        return n;
    }

    std::unique_ptr<GraphicsDevice> device;
    std::unique_ptr<Renderer> renderer;
    std::unique_ptr<UiRenderer> ui;
    SceneObject* canvas = nullptr;
    std::vector<std::uint8_t> rgba;
    int width = 0, height = 0;
};

TEST_F(UiPixels, RedButtonAndDarkLabelWhereTheyStand) {
    // Button: 600 x 300 units, 400 up from the centre -> [24, 84] x [121, 151] px.
    Image* button = Make<Image>("Button", canvas, ui_test::Centred({0, 400}, {600, 300}));
    button->color = Color(1.f, 0.f, 0.f);
    button->GetSceneObject().AddComponent<Button>();
    // Label: 1000 x 400 units, 500 down -> [4, 104] x [26, 66] px, big dark letters.
    Label* label = Make<Label>("Label", canvas, ui_test::Centred({0, -500}, {1000, 400}));
    label->text = "HHH";
    label->fontSize = 300.f;
    label->color = Color(0.f, 0.f, 0.f);
    Frame();  // the button tints itself (normal colour: white, so red stays red)
    Draw();
    ASSERT_EQ(width, W);
    EXPECT_TRUE(IsRed(At(54, 136)));
    EXPECT_TRUE(IsRed(At(26, 123)));
    EXPECT_TRUE(IsRed(At(82, 149)));
    EXPECT_FALSE(IsRed(At(20, 136)));
    EXPECT_FALSE(IsRed(At(54, 155)));
    EXPECT_FALSE(IsRed(At(54, 100)));
    EXPECT_GT(DarkPixelsIn(4, 26, 104, 66), 150);
    EXPECT_EQ(DarkPixelsIn(0, 70, W, 120), 0);  // between the two: the sky only
    EXPECT_EQ(DarkPixelsIn(0, 0, W, 20), 0);
}

TEST_F(UiPixels, LaterSiblingCoversEarlierAndGroupAlphaHides) {
    Image* red = Make<Image>("Red", canvas, ui_test::Centred({0, 0}, {600, 600}));
    red->color = Color(1.f, 0.f, 0.f);
    Image* green = Make<Image>("Green", canvas, ui_test::Centred({150, 0}, {300, 300}));
    green->color = Color(0.f, 1.f, 0.f);
    Draw();
    EXPECT_TRUE(IsGreen(At(69, 96)));
    EXPECT_TRUE(IsRed(At(30, 96)));
    green->GetSceneObject().AddComponent<CanvasGroup>()->alpha = 0.f;
    Draw();
    EXPECT_TRUE(IsRed(At(69, 96)));
}

TEST_F(UiPixels, CircleLeavesItsCornersAndRadialFillHalf) {
    // 800 x 800 units = 80 x 80 px around (54, 96).
    Image* disc = Make<Image>("Disc", canvas, ui_test::Centred({0, 0}, {800, 800}));
    disc->shape = ImageShape::CIRCLE;
    disc->color = Color(0.f, 1.f, 0.f);
    Draw();
    EXPECT_TRUE(IsGreen(At(54, 96)));
    EXPECT_TRUE(IsGreen(At(54 + 35, 96)));
    EXPECT_FALSE(IsGreen(At(54 + 37, 96 + 37)));  // the square's corner, outside the disc
    EXPECT_FALSE(IsGreen(At(54 - 37, 96 - 37)));

    // Half a turn clockwise from the top: the right half.
    disc->fillMethod = FillMethod::RADIAL;
    disc->fillOrigin = 2;
    disc->fillAmount = 0.5f;
    Draw();
    EXPECT_TRUE(IsGreen(At(54 + 20, 96 + 10)));
    EXPECT_TRUE(IsGreen(At(54 + 20, 96 - 10)));
    EXPECT_FALSE(IsGreen(At(54 - 20, 96 + 10)));
    EXPECT_FALSE(IsGreen(At(54 - 20, 96 - 10)));
    // A quarter anticlockwise from the top: the upper left quarter.
    disc->fillClockwise = false;
    disc->fillAmount = 0.25f;
    Draw();
    EXPECT_TRUE(IsGreen(At(54 - 15, 96 + 15)));
    EXPECT_FALSE(IsGreen(At(54 + 15, 96 + 15)));
    EXPECT_FALSE(IsGreen(At(54 - 15, 96 - 15)));
}

// After the renderer's PreparePrograms the first picture draws every batch with the program that
// does everything; each batch's own program is made ready in a later picture (one a picture, the
// UI's before the 3D ones) and the picture stays the same to the byte, also against a UI that
// built its programs as it went.
TEST_F(UiPixels, BatchesDrawnWithTheStandInBeforeTheirProgramsAreReadyLookTheSame) {
    Image* panel = Make<Image>("Panel", canvas, ui_test::Centred({0, 0}, {1000, 1800}));
    panel->color = Color(0.2f, 0.3f, 0.9f);  // opaque: drawn without blending by its own program
    Image* veil = Make<Image>("Veil", canvas, ui_test::Centred({0, 600}, {800, 300}));
    veil->color = Color(1.f, 1.f, 1.f, 0.5f);
    Image* pill = Make<Image>("Pill", canvas, ui_test::Centred({0, 200}, {800, 300}));
    pill->shape = ImageShape::ROUNDED_RECT;
    pill->cornerRadius = 150.f;
    pill->color = Color(1.f, 0.f, 0.f);
    Image* gauge = Make<Image>("Gauge", canvas, ui_test::Centred({0, -300}, {500, 500}));
    gauge->shape = ImageShape::CIRCLE;
    gauge->fillMethod = FillMethod::RADIAL;
    gauge->fillAmount = 0.3f;
    gauge->color = Color(0.f, 1.f, 0.f, 0.8f);
    Label* label = Make<Label>("Label", canvas, ui_test::Centred({0, -750}, {1000, 300}));
    label->text = "Go";
    label->fontSize = 250.f;
    label->color = Color(0.f, 0.f, 0.f);

    ASSERT_GT(renderer->PreparePrograms(), 0);
    Draw();
    const std::vector<std::uint8_t> standIn = rgba;
    int uiLeft = ui->ProgramsLeft();
    EXPECT_GE(uiLeft, 3) << "the opaque panel, the cut shapes and the text each want a program of their own";
    for (int picture = 1; renderer->ProgramsLeftToPrepare() > 0; ++picture) {
        ASSERT_LT(picture, 60) << "the programs never got ready";
        Draw();
        EXPECT_EQ(renderer->Stats().programsPrepared, Renderer::LATER_PROGRAMS_PER_PICTURE) << "picture " << picture;
        if (uiLeft > 0) {
            EXPECT_EQ(ui->ProgramsLeft(), --uiLeft) << "the UI's programs come first (picture " << picture << ")";
        }
        EXPECT_EQ(rgba, standIn) << "picture " << picture;
    }
    EXPECT_EQ(ui->ProgramsLeft(), 0);

    ui = std::make_unique<UiRenderer>(*scene, renderer.get());  // one that never waits for the queue
    Draw();
    EXPECT_EQ(rgba, standIn) << "the stand-in's picture is the one the batches' own programs draw";
}

TEST_F(UiPixels, HorizontalGaugeShowsItsFilledPart) {
    Image* gauge = Make<Image>("Gauge", canvas, ui_test::Centred({0, 0}, {800, 200}));  // [14, 94] px
    gauge->color = Color(1.f, 0.f, 0.f);
    gauge->fillMethod = FillMethod::HORIZONTAL;
    gauge->fillAmount = 0.25f;  // [14, 34]
    Draw();
    EXPECT_TRUE(IsRed(At(20, 96)));
    EXPECT_FALSE(IsRed(At(40, 96)));
    EXPECT_FALSE(IsRed(At(80, 96)));
}

}  // namespace
