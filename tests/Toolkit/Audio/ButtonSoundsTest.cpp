// Click sounds: buttons and toggles carrying ButtonClickSound play the controller's sound under
// the controller (toggles on every change, on and off), nothing happens without a controller,
// and a removed ButtonClickSound stops clicking.
#include <gtest/gtest.h>

#include "AudioToolkitTestKit.h"
#include "Toolkit/Audio/ButtonClickSound.h"
#include "Toolkit/Audio/ButtonSoundsController.h"
#include "engine/ui/Selectable.h"

namespace {

using audiotoolkittest::AudioScene;
using audiotoolkittest::TestButton;
using audiotoolkittest::TestToggle;

class ButtonSoundsTest : public AudioScene {
protected:
    ButtonSoundsController* StartController() {
        auto* c = scene->CreateObject("UI Sounds")->AddComponent<ButtonSoundsController>();
        c->clickSound.clip = coin.get();
        return c;
    }
    /// A button that clicks, connected (a frame has run).
    TestButton* MakeClickingButton() {
        engine::SceneObject* b = scene->CreateObject("Button");
        auto* button = b->AddComponent<TestButton>();
        b->AddComponent<ButtonClickSound>();
        Frames(1);
        return button;
    }
    /// Sounds playing under the controller now.
    size_t Clicks(ButtonSoundsController* c) { return c->GetSceneObject().ChildCount(); }
};

TEST_F(ButtonSoundsTest, ButtonsAndTogglesClickThroughTheController) {
    ButtonSoundsController* controller = StartController();
    engine::SceneObject* both = scene->CreateObject("Odd widget");
    auto* button = both->AddComponent<TestButton>();
    auto* toggle = both->AddComponent<TestToggle>();
    both->AddComponent<ButtonClickSound>();
    Frames(1);  // the connection is made before the first frame
    button->Click();
    EXPECT_EQ(Clicks(controller), 1u);
    EXPECT_EQ(controller->GetSceneObject().Child(0).Name(), "SFX_coin");
    toggle->Set(true);
    toggle->Set(false);
    EXPECT_EQ(Clicks(controller), 3u) << "on and off both click";
    Frames(20);  // 0.3 s: the 0.25 s clicks are over and gone
    EXPECT_EQ(Clicks(controller), 0u);
}

TEST_F(ButtonSoundsTest, NoControllerNoSoundAndNoHarm) {
    engine::SceneObject* b = scene->CreateObject("Button");
    auto* button = b->AddComponent<TestButton>();
    b->AddComponent<ButtonClickSound>();
    Frames(1);
    EXPECT_EQ(button->onClick.Count(), 0u);
    button->Click();
    StartController();  // too late: the button looked before its first frame
    button->Click();
    EXPECT_EQ(backend->Count(engine::AudioCall::Kind::PLAY), 0);
}

TEST_F(ButtonSoundsTest, ObjectWithoutWidgetsIsFine) {
    StartController();
    scene->CreateObject("Label")->AddComponent<ButtonClickSound>();
    Frames(2);
    EXPECT_EQ(backend->Count(engine::AudioCall::Kind::PLAY), 0);
}

TEST_F(ButtonSoundsTest, RemovedClickSoundStopsClicking) {
    ButtonSoundsController* controller = StartController();
    engine::SceneObject* b = scene->CreateObject("Button");
    auto* button = b->AddComponent<TestButton>();
    auto* click = b->AddComponent<ButtonClickSound>();
    Frames(1);
    engine::SceneObject::Destroy(click);
    Frames(1);
    button->Click();
    EXPECT_EQ(Clicks(controller), 0u);
    EXPECT_EQ(button->onClick.Count(), 0u);
}

TEST_F(ButtonSoundsTest, ClicksFasterThanTheirSoundNeedNoMoreVoicesThanThePoolHolds) {
    // Buttons hammered: every click plays a fresh sound object, three clicks a frame, each sound
    // 16 frames long, so up to 48 would sound at once. The device is asked for a pool's worth of
    // sources and no more, and the newest click always sounds.
    ButtonSoundsController* controller = StartController();
    TestButton* button = MakeClickingButton();
    constexpr int CLICKS = 300;
    for (int i = 0; i < CLICKS; ++i) {
        button->Click();
        if (i % 3 == 2) Frames(i % 100 == 98 ? 20 : 1);  // now and then a pause for every click to end
    }
    EXPECT_EQ(backend->Count(engine::AudioCall::Kind::PLAY), CLICKS);
    EXPECT_EQ(backend->Count(engine::AudioCall::Kind::CREATE_VOICE), static_cast<int>(engine::VoicePool::DEFAULT_CAPACITY));
    EXPECT_EQ(backend->Count(engine::AudioCall::Kind::DESTROY_VOICE), 0);
    button->Click();
    ASSERT_GT(Clicks(controller), 0u);
    engine::SceneObject& newest = controller->GetSceneObject().Child(Clicks(controller) - 1);
    EXPECT_TRUE(newest.Find<engine::AudioSource>()->IsPlaying());
}

TEST_F(ButtonSoundsTest, ControllerGoneMeansSilentClicks) {
    ButtonSoundsController* controller = StartController();
    TestButton* button = MakeClickingButton();
    engine::SceneObject::Destroy(&controller->GetSceneObject());
    Frames(1);
    button->Click();
    EXPECT_EQ(backend->Count(engine::AudioCall::Kind::PLAY), 0);
}

}  // namespace

TEST_F(ButtonSoundsTest, TheEnginesButtonsAndTogglesClickToo) {
    ButtonSoundsController* controller = StartController();
    auto* button = scene->CreateObject("Play")->AddComponent<engine::ui::Button>();
    button->GetSceneObject().AddComponent<ButtonClickSound>();
    auto* toggle = scene->CreateObject("Sound")->AddComponent<engine::ui::Toggle>();
    toggle->GetSceneObject().AddComponent<ButtonClickSound>();
    Frames(1);
    button->Press();
    EXPECT_EQ(Clicks(controller), 1u);
    toggle->SetIsOn(!toggle->isOn);
    EXPECT_EQ(Clicks(controller), 2u);
}
