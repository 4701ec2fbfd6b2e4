// A game controller's focus on the screens: where it lands, how its steps move it, what the
// south button presses, which widgets it passes over, and how a finger or a stick's touch
// leaves it.
#include "UiTestKit.h"

#include <string>
#include <vector>

#include "engine/ui/Focus.h"

using namespace engine;
using namespace engine::ui;

namespace {

class FocusTest : public ui_test::UiTest {
protected:
    void SetUp() override {
        UiTest::SetUp();
        events = MakeEventSystem();
        menu = MakeCanvas("Menu");
        mainScreen = MakeRect("Main", menu, ui_test::Stretched());
        // Canvas units; on screen: Play (170, 580), Shop (370, 580), Settings (170, 430),
        // Help (370, 430), Quit (245, 280).
        for (const auto& [name, at] : std::vector<std::pair<std::string, Vector2>>{
                 {"Play", {-200.f, 200.f}}, {"Shop", {200.f, 200.f}}, {"Settings", {-200.f, -100.f}},
                 {"Help", {200.f, -100.f}}, {"Quit", {-50.f, -400.f}}})
            buttons.push_back(MakeButton(name, mainScreen, at));
    }
    Button* MakeButton(const std::string& name, SceneObject* parent, Vector2 at) {
        Image* img = Make<Image>(name, parent, ui_test::Centred(at, {240.f, 120.f}));
        Button* b = img->GetSceneObject().AddComponent<Button>();
        b->onClick.Subscribe([this, name] { clicks.push_back(name); });
        return b;
    }
    std::string FocusedName() const { return events->Focused() ? events->Focused()->Name() : "(none)"; }
    void Step(int x, int y, bool fromStick = false) {
        input.Navigate(x, y, fromStick);
        Frame();
    }
    void Submit() {
        input.PressSubmit();
        Frame();
    }

    EventSystem* events = nullptr;
    SceneObject* menu = nullptr;
    SceneObject* mainScreen = nullptr;
    std::vector<Button*> buttons;
    std::vector<std::string> clicks;
};

TEST_F(FocusTest, StepsMoveTheFocusToTheNearestWidgetThatWay) {
    struct Case {
        const char* from;
        int x, y;
        const char* to;
    };
    const Case cases[] = {
        {"Play", 1, 0, "Shop"},      {"Play", 0, -1, "Settings"}, {"Play", 0, 1, "Play"},  // nothing above: stays
        {"Play", -1, 0, "Play"},     {"Shop", -1, 0, "Play"},     {"Shop", 0, -1, "Help"},
        {"Settings", 0, -1, "Quit"}, {"Help", 0, -1, "Quit"},     {"Help", -1, 0, "Settings"},
        {"Quit", 0, 1, "Settings"},  // the nearer of the two above, sideways counting double
        {"Quit", 1, 0, "Help"},      // up and to the right is still that way; Shop is further aside
    };
    std::vector<Canvas*> canvases;
    std::vector<Focusable> list;
    Frame();
    CollectFocusables(scene.get(), canvases, list);
    ASSERT_EQ(list.size(), 5u);
    auto indexOf = [&](const std::string& name) {
        for (size_t i = 0; i < list.size(); ++i)
            if (list[i].object->Name() == name) return static_cast<int>(i);
        return -1;
    };
    EXPECT_EQ(list[static_cast<size_t>(indexOf("Shop"))].centre, (Vector2{370.f, 580.f}));
    for (const Case& c : cases) {
        const int next = FocusStep(list, indexOf(c.from), c.x, c.y);
        const std::string got = next < 0 ? c.from : list[static_cast<size_t>(next)].object->Name();
        EXPECT_EQ(got, c.to) << c.from << " step " << c.x << "," << c.y;
    }
}

TEST_F(FocusTest, TheFocusLandsFirstThenStepsAndTheSouthButtonPressesIt) {
    Frame();
    EXPECT_EQ(FocusedName(), "(none)");  // no controller used yet: nothing is walked
    EXPECT_FALSE(events->FocusShown());
    Step(1, 0);  // the first step only shows where the focus is
    EXPECT_EQ(FocusedName(), "Play");
    EXPECT_TRUE(events->FocusShown());
    Step(1, 0);
    Step(0, -1);
    EXPECT_EQ(FocusedName(), "Help");
    Submit();
    EXPECT_EQ(clicks, (std::vector<std::string>{"Help"}));
    // The shown focus tints its widget; the others keep their colour.
    Frame();
    EXPECT_EQ(buttons[3]->Find<Image>()->StateTint(), buttons[3]->focusedColor);
    EXPECT_EQ(buttons[0]->Find<Image>()->StateTint(), buttons[0]->normalColor);
}

TEST_F(FocusTest, TheSouthButtonAloneFocusesAndPressesTheFirstWidget) {
    Submit();
    EXPECT_EQ(clicks, (std::vector<std::string>{"Play"}));
}

TEST_F(FocusTest, WidgetsAFingerCouldNotPressAreSkipped) {
    struct Case {
        const char* name;
        void (*spoil)(Button& play);
    };
    const Case cases[] = {
        {"not interactable", [](Button& b) { b.interactable = false; }},
        {"inactive", [](Button& b) { b.GetSceneObject().SetActive(false); }},
        {"disabled", [](Button& b) { b.SetEnabled(false); }},
        {"no raycast target", [](Button& b) { b.Find<Image>()->raycastTarget = false; }},
        {"group that blocks no raycasts", [](Button& b) { b.GetSceneObject().AddComponent<CanvasGroup>()->blocksRaycasts = false; }},
        {"group that is not interactable", [](Button& b) { b.GetSceneObject().AddComponent<CanvasGroup>()->interactable = false; }},
    };
    for (const Case& c : cases) {
        TearDown();
        clicks.clear();
        buttons.clear();
        SetUp();
        c.spoil(*buttons[0]);
        Submit();
        EXPECT_EQ(clicks, (std::vector<std::string>{"Shop"})) << c.name;
    }
}

TEST_F(FocusTest, APopUpAboveTakesTheFocusAndGivesItBackWhenItCloses) {
    struct Case {
        const char* name;
        bool ownCanvas;  // the pop-up on a canvas of its own above, or a later screen of the same canvas
    };
    for (const Case c : {Case{"own canvas", true}, Case{"same canvas", false}}) {
        TearDown();
        clicks.clear();
        buttons.clear();
        SetUp();
        SceneObject* popup = c.ownCanvas ? MakeRect("Popup", MakeCanvas("PopupCanvas", 5), ui_test::Stretched())
                                         : MakeRect("Popup", menu, ui_test::Stretched());
        MakeButton("Yes", popup, {-200.f, 0.f});
        MakeButton("No", popup, {200.f, 0.f});
        Step(0, -1);
        EXPECT_EQ(FocusedName(), "Yes") << c.name;
        Step(0, -1);  // the menu below is out of reach
        Step(1, 0);
        EXPECT_EQ(FocusedName(), "No") << c.name;
        popup->SetActive(false);
        Frame();
        EXPECT_EQ(FocusedName(), "Play") << c.name;
        Submit();
        EXPECT_EQ(clicks, (std::vector<std::string>{"Play"})) << c.name;
    }
}

TEST_F(FocusTest, AFingerHidesTheFocusAndAStickTouchPressesNothing) {
    Step(0, -1);
    ASSERT_TRUE(events->FocusShown());
    // A stick's touch at Play's centre is no tap there, and leaves the focus shown.
    input.Press({170.f, 580.f}, true);
    Frame();
    input.Release();
    Frame();
    EXPECT_TRUE(clicks.empty());
    EXPECT_TRUE(events->FocusShown());
    Tap({370.f, 580.f});
    EXPECT_EQ(clicks, (std::vector<std::string>{"Shop"}));
    EXPECT_FALSE(events->FocusShown());
    EXPECT_EQ(buttons[0]->Find<Image>()->StateTint(), buttons[0]->normalColor);
    // Back on the controller: the first step shows the focus where it was before moving it.
    Step(0, -1);
    EXPECT_EQ(FocusedName(), "Play");
    Step(0, -1);
    EXPECT_EQ(FocusedName(), "Settings");
}

TEST_F(FocusTest, AStickClaimedForSteeringLeavesTheFocusWhereItIs) {
    Step(0, -1);
    Input::SetStickClaimed(true);
    Step(1, 0, true);
    EXPECT_EQ(FocusedName(), "Play");
    Step(1, 0, false);  // the d-pad still steps
    EXPECT_EQ(FocusedName(), "Shop");
    Input::SetStickClaimed(false);
    Step(0, -1, true);
    EXPECT_EQ(FocusedName(), "Help");
}

}  // namespace
