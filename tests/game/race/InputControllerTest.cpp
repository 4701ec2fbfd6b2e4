// The input controller: the first touch becomes down, move and up for the current game state's
// receiver; a touch that begins on a button never steers; a cancelled touch sends nothing.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "../../engine/ui/UiTestKit.h"
#include "game/core/CoreController.h"
#include "Toolkit/UI/UIInputBlocker.h"
#include "Toolkit/UI/UIUtils.h"
#include "game/race/InputController.h"

namespace {

using engine::Vector2;
using engine::Vector3;

// Writes every callback down as text in call order, so one comparison catches an extra, missing or
// misplaced event. Cancels are recorded too, so a cancel that reached the receiver would fail the
// test.
struct Recorder : IInputsListener {
    std::vector<std::string> events;
    void InputDown(Vector3 p) override { events.push_back("down " + At(p)); }
    void InputMove(Vector3 p) override { events.push_back("move " + At(p)); }
    void InputUp() override { events.push_back("up"); }
    void InputCancel() override { events.push_back("cancel"); }
    // Cuts coordinates to whole pixels, so 130.f and 140.f read as 130,140. A non-zero z fails the
    // running test from here, for downs and moves alike.
    static std::string At(Vector3 p) {
        EXPECT_EQ(p.z, 0.f);
        return std::to_string(static_cast<int>(p.x)) + "," + std::to_string(static_cast<int>(p.y));
    }
};

// The tests share this scene layout but set the game state themselves before their first frame.
// GoogleTest builds a new fixture for each test, so the recorder starts empty.
class Touching : public ui_test::UiTest {
protected:
    void SetUp() override {
        UiTest::SetUp();
        MakeEventSystem();
        engine::SceneObject* canvas = MakeCanvas("Canvas");
        // 100 x 100 canvas units at the centre: pixels 245..295 by 455..505.
        engine::SceneObject* button = MakeRect("Button", canvas, ui_test::Centred({0.f, 0.f}, {100.f, 100.f}));
        button->AddComponent<engine::ui::Image>();
        button->AddComponent<engine::ui::Button>();
        core = scene->CreateObject("Core")->AddComponent<CoreController>();
        // Only this state is given the recorder, so a test in GS_GAME_OVER expects an empty list.
        core->GS_STARTED.getInputsListenerFunc = [this]() -> IInputsListener* { return &recorder; };
        controller = scene->CreateObject("Input")->AddComponent<InputController>();
        controller->SetCore(core);
    }

    CoreController* core = nullptr;
    InputController* controller = nullptr;
    Recorder recorder;
};

// Left of and below the button's 245..295 by 455..505 pixels, so a touch here begins on no button.
const Vector2 FIELD{100.f, 100.f};
const Vector2 BUTTON{270.f, 480.f};

TEST_F(Touching, TheFirstTouchReachesTheReceiverAsDownMovesAndUp) {
    core->GameStateMachine.SetState(&core->GS_STARTED);
    input.Press(FIELD);
    Frame();
    input.MoveTo({130.f, 140.f});
    Frame();
    Frame();  // held still: still a move
    input.Release();
    Frame();
    // An extra frame after the release: a second up would show in the list below.
    Frame();  // no touch
    EXPECT_EQ(recorder.events, (std::vector<std::string>{"down 100,100", "move 130,140", "move 130,140", "up"}));
    EXPECT_FALSE(controller->DownValid());
}

TEST_F(Touching, ATouchThatBeginsOnAButtonNeverSteers) {
    core->GameStateMachine.SetState(&core->GS_STARTED);
    input.Press(BUTTON);
    Frame();
    // What counts is where the touch began: FIELD is free, yet neither this move nor the release
    // may reach the recorder.
    input.MoveTo(FIELD);  // dragged off the button
    Frame();
    input.Release();
    Frame();
    EXPECT_TRUE(recorder.events.empty());
    EXPECT_TRUE(ORV::UvelToolkit::UIUtils::IsInputBlocked(BUTTON));
    EXPECT_FALSE(ORV::UvelToolkit::UIUtils::IsInputBlocked(FIELD));
}

TEST_F(Touching, OutsideARaceNothingIsSentButATouchBegunThenStillCounts) {
    core->GameStateMachine.SetState(&core->GS_GAME_OVER);
    input.Press(FIELD);
    Frame();
    EXPECT_TRUE(recorder.events.empty());
    // The touch is judged when it begins, even though no receiver hears of it.
    EXPECT_TRUE(controller->DownValid());
    core->GameStateMachine.SetState(&core->GS_STARTED);  // the race starts under the finger
    input.MoveTo({110.f, 100.f});
    Frame();
    input.Release();
    Frame();
    // The list starts with a move: a receiver can get moves and an up without a down when its
    // state begins in mid-touch.
    EXPECT_EQ(recorder.events, (std::vector<std::string>{"move 110,100", "up"}));
}

TEST_F(Touching, ACancelledTouchSendsNothingAndTheNextTouchDecidesAfresh) {
    core->GameStateMachine.SetState(&core->GS_STARTED);
    input.Press(FIELD);
    Frame();
    input.Cancel();
    Frame();
    EXPECT_EQ(recorder.events, (std::vector<std::string>{"down 100,100"}));
    // The flag outlives the cancel, so the next press has to overwrite it. If it did not, the drag
    // from the button to FIELD below would be recorded as a move.
    EXPECT_TRUE(controller->DownValid());
    // A touch on a button after the cancel does not inherit the cancelled touch's validity.
    input.Press(BUTTON);
    Frame();
    input.MoveTo(FIELD);
    Frame();
    input.Release();
    Frame();
    EXPECT_EQ(recorder.events, (std::vector<std::string>{"down 100,100"}));
}

TEST_F(Touching, ATouchThatBeginsOnAnInputBlockerNeverSteersButOneOnAPictureDoes) {
    core->GameStateMachine.SetState(&core->GS_STARTED);
    engine::SceneObject* canvas = MakeCanvas("Popup", 1);
    // A full-screen blocker under a popup's picture, and elsewhere a plain picture.
    engine::SceneObject* blocker = MakeRect("Blocker", canvas, ui_test::Centred({0.f, 600.f}, {1080.f, 400.f}));
    blocker->AddComponent<engine::ui::Image>();
    blocker->AddComponent<ORV::UvelToolkit::UIInputBlocker>();
    Make<engine::ui::Image>("Art", canvas, ui_test::Centred({0.f, 600.f}, {200.f, 200.f}));
    Make<engine::ui::Image>("Picture", canvas, ui_test::Centred({0.f, -600.f}, {200.f, 200.f}));
    // Two canvas units make one pixel here, so 600 units above the centre is 480 + 300 = 780. The
    // point lies on both the picture and the blocker.
    const Vector2 popup{270.f, 780.f};
    // 600 units below the centre: 480 - 300 = 180, outside the blocker, which spans 680 to 880 in
    // height.
    const Vector2 picture{270.f, 180.f};
    input.Press(popup);
    Frame();
    input.Release();
    Frame();
    EXPECT_TRUE(recorder.events.empty());
    input.Press(picture);
    Frame();
    input.Release();
    Frame();
    // No move appears, because the release comes before the next frame.
    EXPECT_EQ(recorder.events, (std::vector<std::string>{"down 270,180", "up"}));
}

TEST_F(Touching, AStickSteersFromTheCentreEvenOverAButtonAndIsClaimedOnlyInARace) {
    core->GameStateMachine.SetState(&core->GS_GAME_OVER);
    // The claim is read after a frame has run in this state, so the controller has had its update.
    Frame();
    EXPECT_FALSE(engine::Input::StickClaimed());
    core->GameStateMachine.SetState(&core->GS_STARTED);
    // The stick's touch starts at the screen's centre, where the button is.
    input.Press(BUTTON, true);
    Frame();
    EXPECT_TRUE(engine::Input::StickClaimed());
    input.MoveTo({300.f, 480.f});
    Frame();
    input.Release();
    Frame();
    EXPECT_EQ(recorder.events, (std::vector<std::string>{"down 270,480", "move 300,480", "up"}));
    // The state is still GS_STARTED and no frame follows, so disabling the controller must itself
    // drop the claim at once.
    controller->SetEnabled(false);
    EXPECT_FALSE(engine::Input::StickClaimed());
}

}  // namespace
