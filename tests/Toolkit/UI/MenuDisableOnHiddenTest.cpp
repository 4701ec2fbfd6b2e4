// The hook that switches a menu off once its hide animation has played: the menu stays up for
// the animation, lets touches through from the moment it is hidden, and goes off only at the
// end of the clip, unless it was shown again meanwhile.
#include <gtest/gtest.h>

#include <string>

#include "../../engine/ui/UiTestKit.h"
#include "Toolkit/UI/UIMenuDisableOnHidden.h"
#include "Toolkit/UI/UIMenusController.h"
#include "engine/render/anim/Animator.h"

namespace {

using engine::SceneObject;
using ORV::UvelToolkit::UI::UIMenuBase;
using ORV::UvelToolkit::UI::UIMenuDisableOnHidden;
using ORV::UvelToolkit::UI::UIMenusController;

// A screen's show and hide, each a quarter of a second of fading.
const char* const FADES = R"({"parameters": [{"name": "Show", "type": "trigger"}, {"name": "Hide", "type": "trigger"}],
  "states": [{"name": "Idle"}, {"name": "Shown", "clip": "show"}, {"name": "Hidden", "clip": "hide"}],
  "transitions": [{"from": "any", "to": "Shown", "conditions": [{"parameter": "Show"}]},
                  {"from": "any", "to": "Hidden", "conditions": [{"parameter": "Hide"}]}],
  "clips": [{"name": "show", "duration": 0.25, "tracks": [{"property": "alpha", "from": [0], "to": [1]}]},
            {"name": "hide", "duration": 0.25, "tracks": [{"property": "alpha", "to": [0]}]}]})";

class HiddenMenus : public ui_test::UiTest {
protected:
    void SetUp() override {
        UiTest::SetUp();
        std::string error;
        ASSERT_TRUE(engine::AnimatorController::FromJson(engine::Json::parse(FADES), fades, error)) << error;
        MakeEventSystem();
        SceneObject* canvas = MakeCanvas("Canvas");
        SceneObject* root = MakeRect("UI", canvas, ui_test::Stretched());
        root->SetActive(false);
        SceneObject* o = MakeRect("Screen", root, ui_test::Stretched());
        o->SetActive(false);  // as the pack's screens start
        group = o->AddComponent<engine::ui::CanvasGroup>();
        auto* anim = o->AddComponent<engine::Animator>();
        anim->controller = &fades;
        anim->unscaledTime = true;
        menu = o->AddComponent<UIMenuBase>();
        menu->animator = anim;
        o->AddComponent<UIMenuDisableOnHidden>();
        button = Make<engine::ui::Image>("Button", o, ui_test::Centred({0, 0}, {400, 200}))->GetSceneObject().AddComponent<engine::ui::Button>();
        button->onClick.Subscribe([this] { ++clicks; });
        root->AddComponent<UIMenusController>();
        root->SetActive(true);
    }
    bool Up() const { return menu->GetSceneObject().IsSelfActive(); }
    void Frames(float seconds) {
        for (int i = 0; i < static_cast<int>(seconds * 60.f + 0.5f); ++i) Frame();
    }

    engine::AnimatorController fades;
    engine::ui::CanvasGroup* group = nullptr;
    UIMenuBase* menu = nullptr;
    engine::ui::Button* button = nullptr;
    int clicks = 0;
};

TEST_F(HiddenMenus, AHiddenMenuLetsTouchesThroughAtOnceAndGoesOffWhenItsFadeHasPlayed) {
    menu->Show();
    Frames(0.5f);
    Tap({270.f, 480.f});
    EXPECT_EQ(clicks, 1);
    menu->Hide();
    EXPECT_TRUE(Up());
    Tap({270.f, 480.f});  // while it fades
    EXPECT_EQ(clicks, 1);
    EXPECT_TRUE(Up());
    Frames(0.25f);
    EXPECT_FALSE(Up());
    EXPECT_LT(group->alpha, 0.01f);
}

TEST_F(HiddenMenus, AMenuShownAgainWhileItFadesStaysUpAndTakesTouchesAgain) {
    menu->Show();
    Frames(0.5f);
    menu->Hide();
    Frames(0.1f);
    menu->Show();
    Frames(1.f);
    EXPECT_TRUE(Up());
    EXPECT_GT(group->alpha, 0.99f);
    Tap({270.f, 480.f});
    EXPECT_EQ(clicks, 1);
}

}  // namespace
