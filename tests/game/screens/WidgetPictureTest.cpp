// The pack's widget templates drawn off-screen on a 540 x 960 screen: a gauge filled to half
// shows its green fill on the left half only, the flying coin is gold, and the pick-up bubble
// reads "+3". The debug panel, opened on its buttons, shows them bright on its white card, every
// label written in English and in French. TR_WIDGET_PNG=<path> and TR_DEBUG_PANEL_PNG=<path> also
// write the pictures for a look.
#include <algorithm>
#include <cstdlib>
#include <memory>
#include <vector>

#include "../../engine/ui/UiTestKit.h"
#include "Toolkit/Localization/LocalizationManager.h"
#include "Toolkit/Localization/LocalizedText.h"
#include "Toolkit/UI/UIIncrementableCounter.h"
#include "Toolkit/UI/UIIncrementableGauge.h"
#include "Toolkit/UI/UIMoveToTarget.h"
#include "engine/assets/AssetDatabase.h"
#include "engine/core/Instantiate.h"
#include "engine/render/GraphicsDevice.h"
#include "engine/render/Renderer.h"
#include "engine/ui/UiRenderer.h"
#include "game/screens/UIDebugToggle.h"

namespace {

using namespace engine;

class WidgetPicture : public ui_test::UiTest {
protected:
    void SetUp() override {
        UiTest::SetUp();
        DeviceDesc desc;
        desc.kind = BackendKind::OFFSCREEN;
        desc.width = 540;
        desc.height = 960;
        desc.samples = 0;
        std::string error;
        device = GraphicsDevice::Create(desc, error);
        if (!device) GTEST_SKIP() << "EGL off-screen rendering is not available here: " << error;
        renderer = std::make_unique<Renderer>(*scene, *device);
        ui = std::make_unique<ui::UiRenderer>(*scene, renderer.get());
        db = std::make_unique<AssetDatabase>(AssetDatabase::DefaultRoot());
        canvas = MakeCanvas("Canvas");
    }
    void TearDown() override {
        ui.reset();
        renderer.reset();
        device.reset();
        UiTest::TearDown();
    }
    SceneObject* Place(const std::string& path, Vector2 at) {
        auto r = db->TryLoadTemplate(path);
        for (const auto& p : r.problems) ADD_FAILURE() << p.ToString();
        if (!r.value) return nullptr;
        SceneObject* o = Instantiate(*r.value, &canvas->GetTransform());
        ui::RectTransform::Of(*o)->anchoredPosition = at;
        return o;
    }
    Color At(int x, int y) const {  // y from the bottom
        const std::uint8_t* p = rgba.data() + (static_cast<size_t>(height - 1 - y) * width + static_cast<size_t>(x)) * 4;
        return {p[0] / 255.f, p[1] / 255.f, p[2] / 255.f, 1.f};
    }

    std::unique_ptr<GraphicsDevice> device;
    std::unique_ptr<Renderer> renderer;
    std::unique_ptr<ui::UiRenderer> ui;
    std::unique_ptr<AssetDatabase> db;  // its templates outlive the copies
    SceneObject* canvas = nullptr;
    std::vector<std::uint8_t> rgba;
    int width = 0, height = 0;
};

TEST_F(WidgetPicture, GaugeCoinAndBubbleLookAsMeant) {
    ui::Image* back = Make<ui::Image>("Back", canvas, ui_test::Stretched());
    back->color = Color(0.45f, 0.75f, 0.98f, 1.f);
    SceneObject* gauge = Place("ui/gauge.json", {0.f, -400.f});
    SceneObject* coin = Place("ui/coin.json", {-300.f, 300.f});
    SceneObject* bubble = Place("ui/size_up_bubble.json", {200.f, 300.f});
    ASSERT_TRUE(gauge && coin && bubble);
    coin->Find<ORV::UvelToolkit::UI::UIMoveToTarget>()->SetEnabled(false);  // stays put for the picture
    gauge->Find<ORV::UvelToolkit::UI::UIIncrementableGauge>()->QuickResetToLevel(0, 0.5f);
    bubble->Find<ORV::UvelToolkit::UI::UIIncrementableCounter>()->Init(3);
    Frame();
    renderer->OnRender();
    ASSERT_TRUE(renderer->ReadPixels(rgba, width, height));
    if (const char* path = std::getenv("TR_WIDGET_PNG")) renderer->WritePng(path);

    // Gauge: 680 units wide inside a 700-unit bar, centred 400 units below the middle; half a
    // unit per pixel: the fill spans x 100..440 px, the green half 100..270, y = 280.
    const Color filled = At(150, 280), empty = At(400, 280);
    EXPECT_GT(filled.g, 0.7f);
    EXPECT_LT(filled.r, 0.5f);
    EXPECT_LT(empty.g, 0.4f);  // the bar's dark purple shows through
    // Coin: gold at its centre (-300, 300 units -> 120, 630 px).
    const Color gold = At(120 + 4, 630 - 4);
    EXPECT_GT(gold.r, 0.9f);
    EXPECT_GT(gold.g, 0.7f);
    EXPECT_LT(gold.b, 0.4f);
    // Bubble: white, with green text in the middle (200, 300 units -> 370, 630 px).
    int green = 0;
    for (int y = 615; y < 645; ++y)
        for (int x = 340; x < 400; ++x) green += (At(x, y).g > 0.5f && At(x, y).r < 0.4f) ? 1 : 0;
    EXPECT_GT(green, 40);
    EXPECT_GT(At(335, 630).r, 0.9f);  // the bubble's white left of the text
}

TEST_F(WidgetPicture, TheOpenDebugPanelIsBrightAndEveryLabelIsWrittenInBothLanguages) {
    auto locales = db->TryLoad<ORV::UvelToolkit::Localization::LocalesList>("locales/locales.json");
    ASSERT_TRUE(locales.value);
    auto* texts = scene->CreateObject("Localization")->AddComponent<ORV::UvelToolkit::Localization::LocalizationManager>();
    texts->localesList = locales.value;
    texts->SetLanguage(Language::ENGLISH);
    auto loaded = db->TryLoadTemplate("ui/debug_panel.json");
    for (const auto& p : loaded.problems) ADD_FAILURE() << p.ToString();
    ASSERT_TRUE(loaded.value);
    SceneObject* panel = Instantiate(*loaded.value);
    ASSERT_TRUE(OpenDebugPanelForPicture(*panel));
    Frame();

    for (Language language : {Language::FRENCH, Language::ENGLISH}) {
        texts->SetLanguage(language);
        std::vector<ORV::UvelToolkit::Localization::LocalizedText*> labels;
        panel->FindAllInDescendants(labels, true);  // the password entry and the list too
        ASSERT_FALSE(labels.empty());
        for (const auto* label : labels) {
            const std::string text = texts->Localize(label->key);
            EXPECT_FALSE(text.empty() || text.front() == '#') << label->key << " reads \"" << text << "\"";
        }
    }

    renderer->OnRender();
    ASSERT_TRUE(renderer->ReadPixels(rgba, width, height));
    if (const char* path = std::getenv("TR_DEBUG_PANEL_PNG")) renderer->WritePng(path);
    // Half a unit per pixel. The card (x 30..510, y 165..755 px) is white below its buttons, its
    // title pink near its top, the version line dark above the buttons, and the restart button
    // (left column, top row: x 60..265, y 520..580 px) a strong colour with white text.
    EXPECT_GT(std::min({At(270, 185).r, At(270, 185).g, At(270, 185).b}), 0.95f);
    auto count = [&](int x0, int x1, int y0, int y1, auto&& is) {
        int n = 0;
        for (int y = y0; y < y1; ++y)
            for (int x = x0; x < x1; ++x) n += is(At(x, y)) ? 1 : 0;
        return n;
    };
    EXPECT_GT(count(200, 340, 700, 720, [](Color c) { return c.r > 0.8f && c.g < 0.4f; }), 40);
    EXPECT_GT(count(40, 500, 600, 665, [](Color c) { return std::max({c.r, c.g, c.b}) < 0.35f; }), 100);
    EXPECT_GT(count(90, 235, 540, 560, [](Color c) { return c.r > 0.9f && c.g > 0.9f && c.b > 0.9f; }), 30);
    EXPECT_GT(count(90, 235, 540, 560, [](Color c) { return std::max({c.r, c.g, c.b}) - std::min({c.r, c.g, c.b}) > 0.4f; }),
              1000);
}

}  // namespace
