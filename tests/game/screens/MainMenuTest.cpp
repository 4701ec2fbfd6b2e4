// The main menu and its settings popup: what the menu shows each time the player comes back,
// its two buttons, the switches set from and stored in the saved settings, and the privacy
// button that only the answer to the latest showing may bring up.
#include <string>
#include <vector>

#include "ScreensFixture.h"
#include "Toolkit/UI/UIMenusController.h"
#include "Toolkit/Vibration/VibrationManager.h"
#include "engine/core/Log.h"
#include "game/screens/UIMainMenu.h"
#include "game/screens/UISettings.h"

namespace screenstest {
namespace {

using ORV::UvelToolkit::UI::UIIncrementableCounter;
using ORV::UvelToolkit::UI::UIMenusController;
using ORV::UvelToolkit::Vibration::VibrationManager;

// The menu and its popup are put together in code with just the widgets the tests touch. Start is
// left to each test, because some must first change the saved settings or remove a widget, and
// those things are looked at during the set-up.
class Menu : public ScreensTest {
protected:
    void SetUp() override {
        ScreensTest::SetUp();
        MakeEventSystem();
        // The vibration manager keeps static state, such as its Enabled flag, which would carry
        // over from the test before.
        VibrationManager::ResetState();
        ui = MakeRect("UI", canvas, ui_test::Stretched());
        // Kept inactive while the widgets are attached, so that the screens do not start with
        // empty fields. Start activates it when everything is wired.
        ui->SetActive(false);
        engine::SceneObject* menuObject = MakeRect("MainMenu", ui, ui_test::Stretched());
        menu = menuObject->AddComponent<UIMainMenu>();
        menu->level = MakeCounter("Level", menuObject);
        menu->bestScore = MakeCounter("Best", menuObject);
        engine::SceneObject* versionObject = MakeRect("Version", menuObject, ui_test::Centred({0, -800}, {400, 60}));
        versionObject->AddComponent<engine::ui::TextLabel>();
        menu->version = versionObject->AddComponent<TextWrapper>();
        menu->playButton = MakeButton("Play", menuObject, {0, -400});
        menu->settingsButton = MakeButton("Gear", menuObject, {-400, 800});

        // The popup is a child of the menu's own object, so it can be seen and tapped only while
        // the menu is active. It starts closed.
        engine::SceneObject* popup = MakeRect("Settings", menuObject, ui_test::Stretched());
        popup->SetActive(false);
        settings = popup->AddComponent<UISettings>();
        settings->hideOnBack = true;
        settings->vibrationToggle = MakeButton("Vibration", popup, {0, 200})->GetSceneObject().AddComponent<engine::ui::Toggle>();
        settings->soundsToggle = MakeButton("Sound", popup, {0, 0})->GetSceneObject().AddComponent<engine::ui::Toggle>();
        // The whole object is stored here and not its button, because the settings show and hide
        // it through its active flag.
        settings->gdprButton = &MakeButton("Privacy", popup, {0, -200})->GetSceneObject();
        settings->closeButton = MakeButton("Close", popup, {400, 600});
        menu->settings = settings;
    }
    /// The menus and the root's set-up step, as the scene's start does them.
    void Start() {
        menus = ui->AddComponent<UIMenusController>();
        ui->SetActive(true);
        for (UIMenu* screen : {static_cast<UIMenu*>(menu), static_cast<UIMenu*>(settings)}) screen->Setup(app);
    }
    // Changes the record in memory only. The menu picks the numbers up at its next Show.
    void SetSaved(std::int64_t levelIdx, std::int64_t best) {
        saved->SavedData().inventory.SetCount(SavedDataTUType::LEVEL_IDX, levelIdx);
        saved->SavedData().inventory.SetCount(SavedDataTUType::BEST_SCORE_DEFAULT, best);
    }
    // Reads the button's own flag, so the answer does not depend on whether the menu or the popup
    // around it is open.
    bool PrivacyShown() const { return settings->gdprButton->IsSelfActive(); }

    engine::SceneObject* ui = nullptr;
    UIMainMenu* menu = nullptr;
    UISettings* settings = nullptr;
    UIMenusController* menus = nullptr;
};

TEST_F(Menu, EveryShowingTellsTheVersionTheLevelAboutToBePlayedAndTheBestScore) {
    struct Case {
        std::int64_t levelIdx, best;
        const char* level;  // level numbers are the index + 1
        const char* bestText;
    };
    // The level shown is the index plus one, as that is the level about to be played: index 4
    // reads "5" and index 41 reads "42".
    const Case cases[] = {{0, 0, "1", "0"}, {4, 120, "5", "120"}, {41, 9000, "42", "9000"}};
    Start();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.level);
        SetSaved(c.levelIdx, c.best);
        // No frame runs between Show and the checks, so a number that was still counting up would
        // be caught with its old value.
        menu->Show();
        // Shown at once, with no count.
        EXPECT_EQ(TextOf(menu->level.Get()), c.level);
        EXPECT_EQ(TextOf(menu->bestScore.Get()), c.bestText);
        EXPECT_EQ(menu->version->text(), "0.1.0");
        menu->Hide();
    }
    // Each of the three showings asks for the consent banner first and then for the banner.
    // Comparing the whole list also rules out any cross-promotion call.
    EXPECT_EQ(bridge.calls, (std::vector<std::string>{"consent banner", "banner", "consent banner", "banner", "consent banner", "banner"}));
}

TEST_F(Menu, ThePlayButtonStartsTheRaceOnceAndTheGearOpensTheSettingsOverTheMenu) {
    Start();
    menu->Show();
    int starts = 0;
    core->onGameStarted.Subscribe([&] { ++starts; });
    TapOn(*menu->settingsButton.Get());
    EXPECT_TRUE(settings->GetSceneObject().IsSelfActive());
    EXPECT_TRUE(menu->GetSceneObject().IsSelfActive());
    // The menu itself is on the stack as well, so an open popup makes two, with the topmost last.
    ASSERT_EQ(menus->popupStack.size(), 2u);
    EXPECT_EQ(menus->popupStack.back().Get(), settings);
    TapOn(*settings->closeButton.Get());
    EXPECT_FALSE(settings->GetSceneObject().IsSelfActive());
    TapOn(*menu->playButton.Get());
    EXPECT_EQ(starts, 1);
    // Checked before the flag below is set: without a cross-promotion, opening the settings must
    // not ask the bridge to hide one.
    EXPECT_TRUE(bridge.calls.end() == std::find(bridge.calls.begin(), bridge.calls.end(), "hide cross-promotion"));
    menu->hasCrossPromo = true;
    menu->OpenSettings();
    EXPECT_EQ(bridge.calls.back(), "hide cross-promotion");
}

// Neither press of the switch gives a pulse. After it is turned off, closing and reopening the
// settings leave the count at 1; after it is turned on again, the close button brings it to 2 and
// the play button to 3.
TEST_F(Menu, EveryButtonPressIsFeltUnlessTheVibrationSwitchIsOff) {
    // The switch itself is a toggle: turning vibration on is felt from the next press.
    enum class Press { GEAR, SWITCH, CLOSE, PLAY };
    struct Step {
        Press press;
        int pulses;  // small pulses played so far
    } steps[] = {
        {Press::GEAR, 1}, {Press::SWITCH, 1} /* off */, {Press::CLOSE, 1}, {Press::GEAR, 1},
        {Press::SWITCH, 1} /* on */, {Press::CLOSE, 2}, {Press::PLAY, 3},
    };
    Start();
    menu->Show();
    int starts = 0;
    core->onGameStarted.Subscribe([&] { ++starts; });
    // Calls recorded before the first press would be counted too, as the loop below goes through
    // the whole list after each step and expects a running total.
    engine::android::AndroidDevice::ClearVibratorCalls();
    for (const Step& s : steps) {
        engine::Component* widget = nullptr;
        switch (s.press) {
            case Press::GEAR: widget = menu->settingsButton.Get(); break;
            case Press::SWITCH: widget = settings->vibrationToggle.Get(); break;
            case Press::CLOSE: widget = settings->closeButton.Get(); break;
            case Press::PLAY: widget = menu->playButton.Get(); break;
        }
        Frames(1, 0.25f);  // beyond the pulse window of the press before
        TapOn(*widget);
        int pulses = 0;
        for (const engine::android::VibratorCall& c : engine::android::AndroidDevice::VibratorCalls()) {
            // The device records other vibrator calls in the same list; only played effects count
            // as pulses.
            if (c.method != engine::android::VibratorMethod::VIBRATE_EFFECT) continue;
            EXPECT_EQ(c.milliseconds, VibrationManager::AndroidSmallLen);
            ++pulses;
        }
        // The index of the step, found from its address. This works because `s` is a reference
        // into the array and not a copy.
        EXPECT_EQ(pulses, s.pulses) << "after press " << static_cast<int>(&s - steps);
    }
    EXPECT_EQ(starts, 1) << "the pulse comes with the press's work, not in its place";
}

TEST_F(Menu, TheSwitchesStartFromTheSavedSettingsAndEveryChangeIsStoredAtOnce) {
    // The two settings start with opposite values, so a switch wired to the other one's setting
    // would show up at once. They are set before Start, which is when the switches take them over.
    saved->SavedData().vibrationEnabled = false;
    saved->SavedData().audioEnabled = true;
    Start();
    EXPECT_FALSE(settings->vibrationToggle->IsOn());
    EXPECT_TRUE(settings->soundsToggle->IsOn());
    menu->Show();
    menu->OpenSettings();
    TapOn(*settings->vibrationToggle.Get());
    TapOn(*settings->soundsToggle.Get());
    EXPECT_TRUE(saved->SavedData().vibrationEnabled);
    EXPECT_FALSE(saved->SavedData().audioEnabled);
    EXPECT_TRUE(VibrationManager::Enabled);
    // Written, not only changed in memory.
    const std::string file = engine::Storage::ReadAllText("save.json").text;
    EXPECT_NE(file.find(R"("vibrationEnabled":true)"), std::string::npos) << file;
    EXPECT_NE(file.find(R"("audioEnabled":false)"), std::string::npos) << file;
}

// Each showing asks its own question, and an answer counts only if its question belongs to the
// newest showing. With two showings, a yes to question 0 changes nothing, while the answer to
// question 1 decides, whether it is yes or no.
TEST_F(Menu, OnlyTheAnswerToTheLatestShowingCanBringThePrivacyButtonUp) {
    Start();
    struct Case {
        const char* name;
        int showings;
        std::vector<std::pair<int, bool>> answers;  // (which showing's question, applies)
        bool shown;
    };
    const Case cases[] = {
        {"consent does not apply", 1, {{0, false}}, false},
        {"no answer ever", 1, {}, false},
        {"consent applies", 1, {{0, true}}, true},
        {"the first of two showings answers", 2, {{0, true}}, false},
        {"the second of two showings answers", 2, {{0, true}, {1, true}}, true},
        {"the second answers no after the first said yes", 2, {{0, true}, {1, false}}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Emptied for each case, so that question 0 is the one asked by the first showing of this
        // case.
        bridge.consentQuestions.clear();
        settings->Hide();
        for (int i = 0; i < c.showings; ++i) {
            settings->Show();
            // Every showing starts with the button hidden, even if an earlier case had brought it
            // up, and it stays so until an answer arrives.
            EXPECT_FALSE(PrivacyShown());
        }
        // The bridge keeps the callbacks after they are called, so the indices stay valid and a
        // question can be answered late or more than once.
        for (const auto& [question, applies] : c.answers) bridge.consentQuestions[static_cast<size_t>(question)](applies);
        EXPECT_EQ(PrivacyShown(), c.shown);
    }
    // The popup lies inside the menu, so the menu has to be shown for the tap to reach the privacy
    // button. The yes to the last question brings the button up after the final case left it
    // hidden.
    menu->Show();
    bridge.consentQuestions.back()(true);
    TapOn(*settings->gdprButton->Find<engine::ui::Button>());
    EXPECT_EQ(bridge.calls.back(), "privacy settings");
}

TEST_F(Menu, AMenuWithoutItsPlayButtonTellsTheDesignerAndStillShows) {
    engine::SceneObject::Destroy(menu->playButton.Get());
    // Lets a frame pass so that the destroyed button is really gone before the screens are set up.
    Frame();
    // The capture has to begin before Start, since the warning comes during the set-up. It must
    // name the empty field, and come only once.
    engine::LogCapture log;
    Start();
    EXPECT_EQ(log.Count(engine::LogLevel::WARNING, "playButton"), 1);
    menu->Show();
    EXPECT_TRUE(menu->GetSceneObject().IsSelfActive());
}

}  // namespace
}  // namespace screenstest
