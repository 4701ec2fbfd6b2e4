// Pointer events from the injected touch: down, up, click, drag, enter/exit, and the widgets
// that react to them (buttons, toggles, input fields).
#include "UiTestKit.h"

#include <string>
#include <vector>

#include "engine/ui/InputField.h"

using namespace engine;
using namespace engine::ui;

namespace {

// Writes every event it receives into a shared log, prefixed by its object's name.
class Recorder : public Component, public PointerDownReceiver, public PointerUpReceiver, public PointerClickReceiver,
                 public DragReceiver {
public:
    // Has to be set before the first event arrives, as Add() uses it without a check. The
    // fixture's MakeRecorder() does so; a recorder added by hand needs it too.
    std::vector<std::string>* log = nullptr;
    void OnPointerDown(const PointerEvent&) override { Add("down"); }
    // A cancelled lift is written differently, so a test can tell it from a real one.
    void OnPointerUp(const PointerEvent& e) override { Add(e.cancelled ? "up(cancelled)" : "up"); }
    void OnPointerClick(const PointerEvent&) override { Add("click"); }
    void OnBeginDrag(const PointerEvent&) override { Add("begin"); }
    void OnDrag(const PointerEvent&) override { Add("drag"); }
    void OnEndDrag(const PointerEvent&) override { Add("end"); }

private:
    // An entry reads like "A:down", so recorders can share one log and still be told apart.
    void Add(const char* what) { log->push_back(Name() + ":" + what); }
};

// Centre of A: (170, 480); centre of B: (370, 480) (100 x 50 px each).
constexpr Vector2 A_CENTRE{170.f, 480.f};
constexpr Vector2 B_CENTRE{370.f, 480.f};
// Far below both targets, which cover only y from 455 to 505.
constexpr Vector2 NOWHERE{270.f, 100.f};

class PointerEvents : public ui_test::UiTest {
protected:
    void SetUp() override {
        // The base set-up comes first because the canvas and the event system are made in its
        // scene.
        UiTest::SetUp();
        canvas = MakeCanvas("Canvas");
        events = MakeEventSystem();
    }
    // Converts a centre in pixels to an offset from the middle of the canvas in units, two to a
    // pixel: A at (170, 480) becomes (-200, 0). The size of 200 x 100 units is 100 x 50 pixels.
    // The recorder sits on the image's own object and so receives what hits the image.
    Recorder* MakeRecorder(const std::string& name, Vector2 centre) {
        Image* img = Make<Image>(name, canvas, ui_test::Centred((centre - Vector2(270.f, 480.f)) * 2.f, {200, 100}));
        auto* r = img->GetSceneObject().AddComponent<Recorder>();
        r->log = &log;
        return r;
    }
    // Placed in the same way as a recorder. The subscription keeps the pointer, so the counter has
    // to live as long as the button can be clicked.
    Button* MakeButton(const std::string& name, Vector2 centre, int* clicks) {
        Image* img = Make<Image>(name, canvas, ui_test::Centred((centre - Vector2(270.f, 480.f)) * 2.f, {200, 100}));
        Button* b = img->GetSceneObject().AddComponent<Button>();
        b->onClick.Subscribe([clicks] { ++*clicks; });
        return b;
    }

    SceneObject* canvas = nullptr;
    EventSystem* events = nullptr;
    // One log for all recorders, so a test sees the order of events across objects as well as
    // within one.
    std::vector<std::string> log;
};

using Log = std::vector<std::string>;

TEST_F(PointerEvents, TapIsDownUpClickOnTheSameTarget) {
    MakeRecorder("A", A_CENTRE);
    MakeRecorder("B", B_CENTRE);
    Tap(A_CENTRE);
    // The lift is reported before the click. B stands beside A and must not appear at all.
    EXPECT_EQ(log, (Log{"A:down", "A:up", "A:click"}));
}

TEST_F(PointerEvents, LiftingOffTheTargetClicksNothing) {
    MakeRecorder("A", A_CENTRE);
    MakeRecorder("B", B_CENTRE);
    input.Press(A_CENTRE);
    Frame();
    // The jump of 200 pixels is well beyond the drag threshold, so this single frame raises both
    // the beginning of the drag and its first step.
    input.MoveTo(B_CENTRE);
    Frame();
    input.Release(B_CENTRE);
    Frame();
    // The drag began on A and ends on A; B, under the lifting finger, gets nothing.
    EXPECT_EQ(log, (Log{"A:down", "A:begin", "A:drag", "A:up", "A:end"}));
}

TEST_F(PointerEvents, SlidingOffAndBackStillClicks) {
    MakeRecorder("A", A_CENTRE);
    input.Press(A_CENTRE);
    Frame();
    input.MoveTo(NOWHERE);
    Frame();
    // Still inside A, which reaches 50 pixels to either side of its centre, so the lift counts as
    // being on the target.
    input.MoveTo(A_CENTRE + Vector2(3.f, 0.f));
    Frame();
    input.Release(A_CENTRE + Vector2(3.f, 0.f));
    Frame();
    // Having dragged does not rule out a click; only the place of the lift matters. The end of the
    // drag comes last, after the click.
    EXPECT_EQ(log, (Log{"A:down", "A:begin", "A:drag", "A:drag", "A:up", "A:click", "A:end"}));
}

TEST_F(PointerEvents, SmallMovesDoNotStartADrag) {
    MakeRecorder("A", A_CENTRE);
    // Set explicitly so that the test does not depend on the default: a move of 6 stays under 10,
    // and neither begin, drag nor end is raised.
    events->dragThreshold = 10.f;
    input.Press(A_CENTRE);
    Frame();
    input.MoveTo(A_CENTRE + Vector2(6.f, 0.f));
    Frame();
    input.Release(A_CENTRE + Vector2(6.f, 0.f));
    Frame();
    EXPECT_EQ(log, (Log{"A:down", "A:up", "A:click"}));
}

TEST_F(PointerEvents, CancelledTouchLiftsWithoutClick) {
    MakeRecorder("A", A_CENTRE);
    input.Press(A_CENTRE);
    Frame();
    input.Cancel();
    Frame();
    // The target still gets its up, so it can leave the pressed state, but no click follows even
    // though the finger never left it.
    EXPECT_EQ(log, (Log{"A:down", "A:up(cancelled)"}));
    EXPECT_FALSE(events->IsPointerPressed());
}

TEST_F(PointerEvents, EventsBubbleToTheNearestReceiverAbove) {
    Recorder* a = MakeRecorder("A", A_CENTRE);
    // A label over A without receivers of its own: A gets the events.
    Make<Label>("Caption", &a->GetSceneObject(), ui_test::Stretched());
    Tap(A_CENTRE);
    EXPECT_EQ(log, (Log{"A:down", "A:up", "A:click"}));
}

TEST_F(PointerEvents, TouchOnEmptyScreenReachesNobody) {
    MakeRecorder("A", A_CENTRE);
    Tap(NOWHERE);
    EXPECT_TRUE(log.empty());
}

// A button can be switched off by its own flag, by a group on its own object or by a group higher
// up. Each is tried while the other two allow clicks, so a count that stays at 1 is down to that
// one alone.
TEST_F(PointerEvents, ButtonClicksOnlyWhenInteractable) {
    int clicks = 0;
    Button* b = MakeButton("Play", A_CENTRE, &clicks);
    Tap(A_CENTRE);
    EXPECT_EQ(clicks, 1);
    b->interactable = false;
    Tap(A_CENTRE);
    EXPECT_EQ(clicks, 1);
    b->interactable = true;
    b->GetSceneObject().AddComponent<CanvasGroup>()->interactable = false;
    Tap(A_CENTRE);
    EXPECT_EQ(clicks, 1);
    // A group above the canvas's children switches the whole tree.
    b->GetSceneObject().Find<CanvasGroup>()->interactable = true;
    canvas->AddComponent<CanvasGroup>()->interactable = false;
    // Presses the button from code instead of by touch: the group is respected on this path too.
    b->Press();
    EXPECT_EQ(clicks, 1);
}

TEST_F(PointerEvents, ButtonTintFollowsPressAndSlideOff) {
    int clicks = 0;
    Button* b = MakeButton("Play", A_CENTRE, &clicks);
    Image* img = b->Find<Image>();
    // The tint is brought up to date by a frame, so one has to pass before the first check, and
    // again after each change below.
    Frame();
    EXPECT_EQ(img->StateTint(), b->normalColor);
    input.Press(A_CENTRE);
    Frame();
    EXPECT_TRUE(b->IsPressed());
    EXPECT_EQ(img->StateTint(), b->pressedColor);
    input.MoveTo(NOWHERE);
    Frame();
    // Sliding off releases the look of the button while the finger is still down.
    EXPECT_FALSE(b->IsPressed());
    EXPECT_EQ(img->StateTint(), b->normalColor);
    input.Release(NOWHERE);
    Frame();
    // The finger went down on the button but was lifted elsewhere, so no click is raised.
    EXPECT_EQ(clicks, 0);
    b->interactable = false;
    Frame();
    EXPECT_EQ(img->StateTint(), b->disabledColor);
}

TEST_F(PointerEvents, DestroyingTheTargetOnDownIsSafe) {
    int clicks = 0;
    Button* b = MakeButton("Play", A_CENTRE, &clicks);
    auto* r = b->GetSceneObject().AddComponent<Recorder>();
    // This recorder was added by hand and not through MakeRecorder(), so its log has to be
    // connected here.
    r->log = &log;
    b->onClick.Subscribe([] {});
    input.Press(A_CENTRE);
    Frame();
    // The object goes away between press and release, while the event system is still following a
    // touch that began on it. The frame after it runs with the target gone.
    SceneObject::Destroy(&b->GetSceneObject());
    Frame();
    input.Release(A_CENTRE);
    Frame();
    EXPECT_EQ(clicks, 0);
    // Neither an up nor a cancelled up reaches the destroyed target; the later release finds
    // nobody to tell.
    EXPECT_EQ(log, (Log{"Play:down"}));
}

TEST_F(PointerEvents, DisablingTheSystemMidPressCancels) {
    MakeRecorder("A", A_CENTRE);
    input.Press(A_CENTRE);
    Frame();
    // Switching the system off ends the press at once with a cancelled up. The real release comes
    // afterwards and adds nothing to the log.
    events->SetEnabled(false);
    input.Release(A_CENTRE);
    Frame();
    EXPECT_EQ(log, (Log{"A:down", "A:up(cancelled)"}));
}

TEST_F(PointerEvents, ClearingTheSceneMidPressIsSafe) {
    MakeRecorder("A", A_CENTRE);
    input.Press(A_CENTRE);
    Frame();
    // Takes the target and the event system away together, so the fixture's `events` and `canvas`
    // must not be used from here on.
    scene->Clear();
    input.Release(A_CENTRE);
    Frame();
    ASSERT_FALSE(log.empty());
    // Only the first entry is fixed. Whether a cancelled up follows while the scene is being
    // cleared is left open.
    EXPECT_EQ(log.front(), "A:down");
    EXPECT_EQ(EventSystem::Current(), nullptr);
}

// ---- toggles ---------------------------------------------------------------------------------

class Toggles : public PointerEvents {
protected:
    // The toggle sits on the background, which takes the taps, and shows its state through a check
    // image that is a child of it. Changes are recorded as "Sound=on" or "Sound=off". The vector
    // has to outlive the toggle's use, as only its address is kept.
    Toggle* MakeToggle(const std::string& name, Vector2 centre, std::vector<std::string>* changes) {
        Image* bg = Make<Image>(name, canvas, ui_test::Centred((centre - Vector2(270.f, 480.f)) * 2.f, {200, 100}));
        Image* check = Make<Image>(name + "Check", &bg->GetSceneObject(), ui_test::Stretched());
        Toggle* t = bg->GetSceneObject().AddComponent<Toggle>();
        t->graphic = check;
        t->onValueChanged.Subscribe([changes, name](bool on) { changes->push_back(name + (on ? "=on" : "=off")); });
        return t;
    }
    std::vector<std::string> changes;
};

TEST_F(Toggles, TapFlipsAndRaisesTheNewValue) {
    Toggle* t = MakeToggle("Sound", A_CENTRE, &changes);
    Image* check = t->graphic.Get()->Find<Image>();
    EXPECT_TRUE(t->IsOn());
    // A new toggle starts switched on, and its check image is shown or hidden through this alpha
    // of 1 or 0.
    EXPECT_EQ(check->OwnerAlpha(), 1.f);
    Tap(A_CENTRE);
    EXPECT_FALSE(t->IsOn());
    EXPECT_EQ(check->OwnerAlpha(), 0.f);
    Tap(A_CENTRE);
    EXPECT_TRUE(t->IsOn());
    EXPECT_EQ(changes, (Log{"Sound=off", "Sound=on"}));
}

TEST_F(Toggles, SettingTheSameValueOrWithoutNotifyRaisesNothing) {
    Toggle* t = MakeToggle("Sound", A_CENTRE, &changes);
    t->SetIsOn(true);
    // Leaves no entry, but the check image has to follow all the same.
    t->SetIsOnWithoutNotify(false);
    EXPECT_FALSE(t->IsOn());
    EXPECT_EQ(t->graphic.Get()->OwnerAlpha(), 0.f);
    t->SetIsOn(true);
    // Of the three calls only the last both changes the value and reports it, hence a single
    // entry.
    EXPECT_EQ(changes, (Log{"Sound=on"}));
}

TEST_F(Toggles, NonInteractableToggleIgnoresTaps) {
    Toggle* t = MakeToggle("Sound", A_CENTRE, &changes);
    t->interactable = false;
    Tap(A_CENTRE);
    EXPECT_TRUE(t->IsOn());
    EXPECT_TRUE(changes.empty());
}

TEST_F(Toggles, GroupKeepsOneOn) {
    auto* group = scene->CreateObject("Group")->AddComponent<ToggleGroup>();
    Toggle* a = MakeToggle("A", A_CENTRE, &changes);
    Toggle* b = MakeToggle("B", B_CENTRE, &changes);
    // Both toggles start on. B is switched off quietly before it joins, so the group begins with
    // just A on and nothing is recorded yet.
    b->SetIsOnWithoutNotify(false);
    a->SetGroup(group);
    b->SetGroup(group);
    Tap(B_CENTRE);
    EXPECT_FALSE(a->IsOn());
    EXPECT_TRUE(b->IsOn());
    // The toggle that gives way reports first, and then the one that was tapped.
    EXPECT_EQ(changes, (Log{"A=off", "B=on"}));
    // The only one on stays on when tapped again.
    changes.clear();
    Tap(B_CENTRE);
    EXPECT_TRUE(b->IsOn());
    EXPECT_TRUE(changes.empty());
    // With this set, the last one on may be tapped off, which leaves the group with none on.
    group->allowSwitchOff = true;
    Tap(B_CENTRE);
    EXPECT_FALSE(b->IsOn());
    EXPECT_EQ(changes, (Log{"B=off"}));
}

// ---- input fields ----------------------------------------------------------------------------

class InputFields : public PointerEvents {
protected:
    // Builds a field from a background, a label for the text and a label for the hint. The labels
    // do not take touches, so a tap lands on the background that carries the field. The callbacks
    // record each reported value, and the final text whenever an edit ends.
    InputField* MakeField(Vector2 centre) {
        Image* bg = Make<Image>("Field", canvas, ui_test::Centred((centre - Vector2(270.f, 480.f)) * 2.f, {200, 100}));
        Label* textLabel = Make<Label>("Text", &bg->GetSceneObject(), ui_test::Stretched());
        textLabel->raycastTarget = false;
        Label* hint = Make<Label>("Hint", &bg->GetSceneObject(), ui_test::Stretched());
        hint->raycastTarget = false;
        hint->text = "Type here";
        InputField* f = bg->GetSceneObject().AddComponent<InputField>();
        f->textComponent = textLabel;
        f->placeholder = hint;
        f->onValueChanged.Subscribe([this](const std::string& s) { values.push_back(s); });
        f->onEndEdit.Subscribe([this](const std::string& s) { ended.push_back(s); });
        return f;
    }
    std::vector<std::string> values, ended;
};

TEST_F(InputFields, TapFocusesTypingEditsAndEnterEnds) {
    InputField* f = MakeField(A_CENTRE);
    events->SubmitText("ignored");  // nothing selected yet
    Tap(A_CENTRE);
    ASSERT_TRUE(f->IsFocused());
    EXPECT_EQ(events->Selected(), &f->GetSceneObject());
    // The bytes are written as escapes, and the letter after them must not be a hexadecimal digit
    // or it would be read as part of the escape.
    events->SubmitText("h\xC3\xA9llo");  // "héllo"
    EXPECT_EQ(f->Text(), "h\xC3\xA9llo");
    events->SubmitKey(UiKey::LEFT);
    events->SubmitKey(UiKey::LEFT);
    // Three steps back from the end of the five characters put the caret right after the é, in
    // front of the first l.
    events->SubmitKey(UiKey::LEFT);
    events->SubmitKey(UiKey::BACKSPACE);  // removes the two-byte é
    EXPECT_EQ(f->Text(), "hllo");
    // The caret position counts bytes: it was 3 after the é, and removing those two bytes leaves
    // 1.
    EXPECT_EQ(f->CaretPosition(), 1u);
    events->SubmitKey(UiKey::DELETE);
    EXPECT_EQ(f->Text(), "hlo");
    // The label takes over the field's text during a frame, so it is checked only after one has
    // run.
    Frame();
    EXPECT_EQ(f->textComponent.Get()->text, "hlo");
    EXPECT_EQ(f->placeholder.Get()->OwnerAlpha(), 0.f);
    events->SubmitKey(UiKey::SUBMIT);
    EXPECT_FALSE(f->IsFocused());
    EXPECT_EQ(events->Selected(), nullptr);
    // Three edits give three entries. The arrow keys change nothing and raise nothing, and the
    // text sent before the tap has left no trace.
    EXPECT_EQ(values, (Log{"h\xC3\xA9llo", "hllo", "hlo"}));
    EXPECT_EQ(ended, (Log{"hlo"}));
}

TEST_F(InputFields, LimitAndLineBreaksAreRespected) {
    InputField* f = MakeField(A_CENTRE);
    f->characterLimit = 4;
    Tap(A_CENTRE);
    events->SubmitText("ab\ncd");  // one-line field: the break and what follows are dropped
    events->SubmitText("\xC3\xA9\xC3\xA9\xC3\xA9");  // three é, only two fit
    // The limit counts characters, not bytes: a, b and two é make four characters, though they
    // take six bytes.
    EXPECT_EQ(f->Text(), "ab\xC3\xA9\xC3\xA9");
    events->SubmitText("z");
    EXPECT_EQ(f->Text(), "ab\xC3\xA9\xC3\xA9");
    // Text set from code is cut to the limit just as typed text is.
    f->SetText("123456");
    EXPECT_EQ(f->Text(), "1234");
}

TEST_F(InputFields, AMaskedFieldShowsOneMaskPerCharacterButKeepsTheText) {
    InputField* f = MakeField(A_CENTRE);
    f->mask = "*";
    Tap(A_CENTRE);
    events->SubmitText("k\xC3\xAFwi");  // "kïwi": four characters, five bytes
    Frame();
    EXPECT_EQ(f->Text(), "k\xC3\xAFwi");
    EXPECT_EQ(values.back(), "k\xC3\xAFwi");
    EXPECT_EQ(f->textComponent.Get()->text, "****");
    events->SubmitKey(UiKey::LEFT);  // the caret sits after three characters: after three masks
    Frame();
    // Three characters lie before the caret, k, ï and w, and they take 1 + 2 + 1 = 4 bytes. The
    // label counts characters instead, so its caret index is 3.
    EXPECT_EQ(f->CaretPosition(), 4u);
    EXPECT_EQ(f->textComponent.Get()->CaretIndex(), 3);
    // This bypasses the setter while the caret stands at byte 4, beyond the two bytes of the new
    // text. The next frame has to cope with that and show two masks.
    f->text = "ab";  // set directly, as a template would
    Frame();
    EXPECT_EQ(f->textComponent.Get()->text, "**");
    events->SubmitKey(UiKey::SUBMIT);
    // Listeners receive the real text, never the masks.
    EXPECT_EQ(ended, (Log{"ab"}));
}

TEST_F(InputFields, TappingElsewhereEndsTheEdit) {
    InputField* f = MakeField(A_CENTRE);
    Tap(A_CENTRE);
    events->SubmitText("x");
    Tap(NOWHERE);
    EXPECT_FALSE(f->IsFocused());
    // Losing the focus ends the edit just as the submit key does, so the text is reported here
    // too.
    EXPECT_EQ(ended, (Log{"x"}));
    // Text typed now goes nowhere.
    events->SubmitText("y");
    EXPECT_EQ(f->Text(), "x");
}

TEST_F(InputFields, NonInteractableFieldDoesNotFocus) {
    InputField* f = MakeField(A_CENTRE);
    f->interactable = false;
    Tap(A_CENTRE);
    // The tap gave the field no focus, so the typed text has no receiver and the field stays
    // empty.
    events->SubmitText("x");
    EXPECT_FALSE(f->IsFocused());
    EXPECT_EQ(f->Text(), "");
}

}  // namespace
