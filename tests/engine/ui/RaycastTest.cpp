// Raycasts: which graphics a screen point hits, in which order, and what lets it through.
#include "UiTestKit.h"

#include <functional>
#include <vector>

using namespace engine;
using namespace engine::ui;

namespace {

// Two canvases over the screen centre (270, 480). The popup canvas is created first but sorts
// above; in the main canvas the button's label is drawn last, so it is the topmost there.
class RaycastScene : public ui_test::UiTest {
protected:
    // Canvas units are half a pixel here, so the 400 x 200 button covers x 170..370 and y
    // 430..530, and the 100 x 100 popup covers x 245..295 and y 455..505. The test points below
    // depend on these sizes.
    void SetUp() override {
        UiTest::SetUp();
        popupCanvas = MakeCanvas("PopupCanvas", 5);
        popup = Make<Image>("Popup", popupCanvas, ui_test::Centred({0, 0}, {100, 100}))->GetSceneObjectPtr();
        mainCanvas = MakeCanvas("MainCanvas", 0);
        // Back has to be made before Button: sibling order decides what is drawn on top, and the
        // LaterSiblingIsOnTop case reverses exactly this order.
        back = Make<Image>("Back", mainCanvas, ui_test::Stretched())->GetSceneObjectPtr();
        button = Make<Image>("Button", mainCanvas, ui_test::Centred({0, 0}, {400, 200}))->GetSceneObjectPtr();
        button->AddComponent<Button>();
        label = Make<Label>("Label", button, ui_test::Stretched())->GetSceneObjectPtr();
        events = MakeEventSystem();
    }

    // Keeps the order RaycastAll returns, so comparing the names also checks the sorting. A hit
    // whose object is null becomes "<gone>" and shows up as a mismatch instead of being
    // dereferenced.
    std::vector<std::string> HitNames(Vector2 p) {
        std::vector<RaycastResult> hits;
        events->RaycastAll(p, hits);
        std::vector<std::string> names;
        for (auto& h : hits) names.push_back(h.object ? h.object->Name() : "<gone>");
        return names;
    }

public:
    using UiTest::Make;
    // Public because the FilterCase lambdas are written outside the class and reach the scene
    // through a RaycastScene reference.
    SceneObject *popupCanvas = nullptr, *mainCanvas = nullptr, *popup = nullptr, *back = nullptr, *button = nullptr,
                *label = nullptr;
    EventSystem* events = nullptr;
};

struct FilterCase {
    const char* name;
    // Runs on a freshly built scene, since the fixture is set up again for each test, so cases
    // cannot affect one another.
    std::function<void(RaycastScene&)> change;
    std::vector<std::string> expected;  // at the screen centre, topmost first
};

// The parameter interface is added here and not in RaycastScene, so that the plain TEST_F tests
// can share the scene without needing a parameter.
class RaycastOrder : public RaycastScene, public ::testing::WithParamInterface<FilterCase> {};

TEST_P(RaycastOrder, HitsAtTheCentre) {
    // No frame is run between the change and the raycast, so the raycast itself has to see the new
    // state.
    GetParam().change(*this);
    EXPECT_EQ(HitNames({270.f, 480.f}), GetParam().expected);
}

// Read each expected list against Baseline: the names that vanish or move are the effect of that
// case's change. The case name becomes part of the test name, so it must be unique and hold no
// spaces.
INSTANTIATE_TEST_SUITE_P(
    Filtering, RaycastOrder,
    ::testing::Values(
        FilterCase{"Baseline", [](RaycastScene&) {}, {"Popup", "Label", "Button", "Back"}},
        FilterCase{"InactiveObject", [](RaycastScene& s) { s.popup->SetActive(false); }, {"Label", "Button", "Back"}},
        FilterCase{"InactiveCanvas", [](RaycastScene& s) { s.popupCanvas->SetActive(false); }, {"Label", "Button", "Back"}},
        FilterCase{"NotARaycastTarget", [](RaycastScene& s) { s.label->Find<Label>()->raycastTarget = false; },
                   {"Popup", "Button", "Back"}},
        FilterCase{"DisabledGraphic", [](RaycastScene& s) { s.button->Find<Image>()->SetEnabled(false); },
                   {"Popup", "Label", "Back"}},
        FilterCase{"GroupNotBlocking",
                   [](RaycastScene& s) { s.button->AddComponent<CanvasGroup>()->blocksRaycasts = false; },
                   {"Popup", "Back"}},
        FilterCase{"InnerGroupCannotReenableBlocking",
                   [](RaycastScene& s) {
                       // The label is a child of the button, so this group takes both of them out
                       // of the hits.
                       s.button->AddComponent<CanvasGroup>()->blocksRaycasts = false;
                       s.label->AddComponent<CanvasGroup>()->blocksRaycasts = true;
                   },
                   {"Popup", "Back"}},
        FilterCase{"IgnoreParentGroupsStartsAfresh",
                   [](RaycastScene& s) {
                       s.button->AddComponent<CanvasGroup>()->blocksRaycasts = false;
                       // The label's own group still blocks by default and ignores the one above
                       // it, so Label comes back while Button stays out.
                       s.label->AddComponent<CanvasGroup>()->ignoreParentGroups = true;
                   },
                   {"Popup", "Label", "Back"}},
        FilterCase{"NonInteractableStillHit",
                   [](RaycastScene& s) { s.button->AddComponent<CanvasGroup>()->interactable = false; },
                   {"Popup", "Label", "Button", "Back"}},
        FilterCase{"LowerSortOrderGoesBelow",
                   [](RaycastScene& s) { s.popupCanvas->Find<Canvas>()->sortOrder = -1; },
                   {"Label", "Button", "Back", "Popup"}},
        FilterCase{"CanvasWithoutRaycasterIsNotHit",
                   [](RaycastScene& s) { SceneObject::Destroy(s.popupCanvas->Find<GraphicRaycaster>()); },
                   {"Label", "Button", "Back"}},
        FilterCase{"LaterSiblingIsOnTop",
                   [](RaycastScene& s) { s.button->GetTransform().SetSiblingIndex(0); },
                   {"Popup", "Back", "Label", "Button"}},
        FilterCase{"TouchCatcherTakesRaycasts",
                   [](RaycastScene& s) { s.Make<TouchCatcher>("Catcher", s.mainCanvas, ui_test::Stretched()); },
                   {"Popup", "Catcher", "Label", "Button", "Back"}}),
    [](const auto& p) { return std::string(p.param.name); });

TEST_F(RaycastScene, PointsOutsideElementsHitOnlyWhatCoversThem) {
    // Inside the button (200 x 100 px around the centre) but outside the popup (50 x 50 px).
    EXPECT_EQ(HitNames({270.f + 80.f, 480.f}), (std::vector<std::string>{"Label", "Button", "Back"}));
    // Near the screen's corner only the stretched Back is left; 5 px beyond the edge even that is
    // missed.
    EXPECT_EQ(HitNames({5.f, 5.f}), (std::vector<std::string>{"Back"}));
    EXPECT_TRUE(HitNames({-5.f, 5.f}).empty());
}

// front() needs a non-empty list. The button and its label lie under each point used here, so
// there is a hit even where the popup lets the touch through.
TEST_F(RaycastScene, CircleAndUnfilledGaugeLetTouchesThrough) {
    Image* img = popup->Find<Image>();
    img->shape = ImageShape::CIRCLE;
    // The popup is 50 x 50 px around the centre: its corner lies outside the disc.
    EXPECT_EQ(HitNames({270.f + 23.f, 480.f + 23.f}).front(), "Label");
    // The disc's radius is 25 px. This point is 10 px from the centre, while the corner point
    // above is about 32.5 px away although it is inside the square.
    EXPECT_EQ(HitNames({270.f + 10.f, 480.f}).front(), "Popup");
    // Back to a rectangle, so that only the fill decides the next two hits. Half of x 245..295 is
    // filled, up to x = 270: 260 hits the popup and 280 falls through to the label.
    img->shape = ImageShape::RECT;
    img->fillMethod = FillMethod::HORIZONTAL;
    img->fillAmount = 0.5f;
    EXPECT_EQ(HitNames({270.f - 10.f, 480.f}).front(), "Popup");
    EXPECT_EQ(HitNames({270.f + 10.f, 480.f}).front(), "Label");
}

TEST_F(RaycastScene, HitsCarryTheirCanvasAndObject) {
    std::vector<RaycastResult> hits;
    events->RaycastAll({270.f, 480.f}, hits);
    // Stops the test on a wrong count, because the lines below index into the list.
    ASSERT_EQ(hits.size(), 4u);
    EXPECT_EQ(hits[0].sortOrder, 5);
    EXPECT_EQ(hits[0].canvas.Get(), popupCanvas->Find<Canvas>());
    EXPECT_EQ(hits[1].graphic.Get(), label->Find<Label>());
    // Both hits are in the main canvas, where the label is drawn after the button and so has the
    // greater depth.
    EXPECT_GT(hits[1].depth, hits[2].depth);
    // The game walks the hits looking for a button anywhere among them.
    bool blocked = false;
    // The popup on top was given no Button, so looking at the first hit alone would not find one.
    for (auto& h : hits) blocked = blocked || (h.object && h.object->Find<Button>());
    EXPECT_TRUE(blocked);
}

TEST_F(RaycastScene, TheMostRecentlyEnabledSystemIsCurrent) {
    EXPECT_EQ(EventSystem::Current(), events);
    EventSystem* second = MakeEventSystem();
    EXPECT_EQ(EventSystem::Current(), second);
    // Disabling the newer system makes the earlier one current again, so enabled systems must be
    // remembered and not merely overwritten.
    second->SetEnabled(false);
    EXPECT_EQ(EventSystem::Current(), events);
}

}  // namespace
