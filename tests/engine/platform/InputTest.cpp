/*
 * Checks how raw input becomes one touch, a back key and navigation steps that hold still for a
 * frame. Events go into a source first, Update() then starts a frame, and the queries report that
 * frame's state. InjectedInputSource is fed by direct calls and SdlInputSource by SDL events,
 * while the static Input facade passes on whichever source is set. Hand-made events cover the
 * mouse, fingers, keys and controllers, and the final fixture sends a virtual controller through
 * SDL's own event queue.
 */
#include <gtest/gtest.h>

#include <SDL.h>

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/Log.h"
#include "engine/core/Scene.h"
#include "engine/platform/Input.h"
#include "engine/platform/SdlInputSource.h"
#include "support/VirtualController.h"

using engine::InjectedInputSource;
using engine::Input;
using engine::Touch;
using engine::TouchPhase;
using engine::Vector2;

namespace {

/// What a frame should show: no touch, or a touch with this phase, position and delta.
struct Expect {
    // Tells "no touch" apart from a touch at the origin, which a position alone could not do.
    std::optional<TouchPhase> phase;  // empty: no touch this frame
    Vector2 position{0.f, 0.f};
    Vector2 delta{0.f, 0.f};
};
// Relies on the default-made optional being empty, so a frame marked with it must show a touch
// count of 0.
constexpr Expect NONE{};

struct Frame {
    // Runs before Update(), so everything done in one call belongs to the same frame.
    std::function<void(InjectedInputSource&)> feed;  // what happens before the frame starts
    Expect expect;
};

// Checks the whole visible state of one frame. When no touch is expected it returns early, as
// there is nothing to read, and the assertion on the count guards GetTouch(0) in the other case.
void Check(engine::InputSource& source, const Expect& e, size_t frame) {
    SCOPED_TRACE("frame " + std::to_string(frame));
    if (!e.phase) {
        EXPECT_EQ(source.TouchCount(), 0);
        return;
    }
    ASSERT_EQ(source.TouchCount(), 1);
    Touch t = source.GetTouch(0);
    EXPECT_EQ(t.phase, *e.phase);
    EXPECT_EQ(t.position, e.position);
    EXPECT_EQ(t.deltaPosition, e.delta);
    // The one touch always carries finger id 0, whichever way it was made.
    EXPECT_EQ(t.fingerId, 0);
}

const auto NOTHING = [](InjectedInputSource&) {};

}  // namespace

TEST(InjectedInput, PhasesFollowTheFinger) {
    using P = TouchPhase;
    struct Case {
        const char* name;
        std::vector<Frame> frames;
    };
    // The distances differ so that a wrong delta is noticed: b - a is (5, 0) and c - a is (30,
    // 40).
    const Vector2 a{10.f, 20.f}, b{15.f, 20.f}, c{40.f, 60.f};
    // A frame shows one phase, so events that need two phases spread over two frames. Release and
    // Press(c) in one frame give ENDED at a, then BEGAN at c on the next frame with no new input.
    // Moves are merged instead: Press(a), MoveTo(b), MoveTo(c) gives BEGAN at a and then a single
    // MOVED to c with the delta (30, 40). Going to c and back to a within a frame leaves no
    // distance and reads as STATIONARY.
    const Case cases[] = {
        {"hold, move, hold, lift",
         {{[&](auto& s) { s.Press(a); }, {P::BEGAN, a}},
          {NOTHING, {P::STATIONARY, a}},
          {[&](auto& s) { s.MoveTo(b); }, {P::MOVED, b, b - a}},
          {[&](auto& s) { s.MoveTo(b); }, {P::STATIONARY, b}},
          {[&](auto& s) { s.Release(); }, {P::ENDED, b}},
          {NOTHING, NONE}}},
        {"tap between two frames is not lost",
         {{[&](auto& s) { s.Tap(a); }, {P::BEGAN, a}}, {NOTHING, {P::ENDED, a}}, {NOTHING, NONE}}},
        {"moves right after the press show on the next frame",
         {{[&](auto& s) { s.Press(a); s.MoveTo(b); s.MoveTo(c); }, {P::BEGAN, a}}, {NOTHING, {P::MOVED, c, c - a}}}},
        {"lifting elsewhere ends there",
         {{[&](auto& s) { s.Press(a); }, {P::BEGAN, a}}, {[&](auto& s) { s.Release(c); }, {P::ENDED, c, c - a}}}},
        {"moving and coming back within a frame is stationary",
         {{[&](auto& s) { s.Press(a); }, {P::BEGAN, a}}, {[&](auto& s) { s.MoveTo(c); s.MoveTo(a); }, {P::STATIONARY, a}}}},
        {"cancelled",
         {{[&](auto& s) { s.Press(a); }, {P::BEGAN, a}},
          {[&](auto& s) { s.MoveTo(b); s.Cancel(); }, {P::CANCELLED, b, b - a}},
          {NOTHING, NONE}}},
        {"lift and touch again within a frame",
         {{[&](auto& s) { s.Press(a); }, {P::BEGAN, a}},
          {[&](auto& s) { s.Release(); s.Press(c); }, {P::ENDED, a}},
          {NOTHING, {P::BEGAN, c}},
          {NOTHING, {P::STATIONARY, c}}}},
        {"stray lifts and moves without a touch do nothing",
         {{[&](auto& s) { s.Release(); s.MoveTo(b); s.Cancel(); }, NONE}, {NOTHING, NONE}}},
        {"a second press while held is a move",
         {{[&](auto& s) { s.Press(a); }, {P::BEGAN, a}}, {[&](auto& s) { s.Press(b); }, {P::MOVED, b, b - a}}}},
    };
    for (const Case& c_ : cases) {
        SCOPED_TRACE(c_.name);
        // Each case gets its own source, so phases still waiting from one case cannot leak into
        // the next.
        InjectedInputSource source;
        for (size_t i = 0; i < c_.frames.size(); ++i) {
            c_.frames[i].feed(source);
            source.Update();
            Check(source, c_.frames[i].expect, i);
        }
    }
}

// Two frames for each of 500 taps would make 1000 frames with a touch, and the counter would reach
// the limit and fail the test. The source therefore has to shorten such a backlog, and must still
// end with the finger up.
TEST(InjectedInput, FloodOfTapsEndsReleased) {
    InjectedInputSource source;
    for (int i = 0; i < 500; ++i) source.Tap({float(i), 0.f});
    int frames = 0;
    do {
        // At least one update runs before the count is read, since the taps are not visible until
        // a frame starts.
        source.Update();
    } while (source.TouchCount() > 0 && ++frames < 1000);
    EXPECT_LT(frames, 1000);
    EXPECT_FALSE(source.IsFingerDown());
}

// Press and release are separate one-frame signals. Holding the key is not reported, so the frame
// that shows the release no longer shows the press.
TEST(InjectedInput, BackKeyShowsForOneFrame) {
    InjectedInputSource source;
    source.PressBack();
    source.Update();
    EXPECT_TRUE(source.BackPressed());
    EXPECT_FALSE(source.BackReleased());
    source.ReleaseBack();
    source.Update();
    EXPECT_FALSE(source.BackPressed());
    EXPECT_TRUE(source.BackReleased());
    source.Update();
    EXPECT_FALSE(source.BackPressed());
    EXPECT_FALSE(source.BackReleased());
}

namespace {

/// Reads the input the way game components do, each frame.
class TouchReader : public engine::Component {
public:
    // Gets an entry only on frames that have a touch, while the held list grows on every frame.
    // Their lengths differ on purpose.
    std::vector<TouchPhase> seen;
    std::vector<bool> held;

protected:
    void OnFrame() override {
        held.push_back(Input::PointerHeld());
        if (Input::TouchCount() > 0) seen.push_back(Input::GetTouch(0).phase);
    }
};

}  // namespace

// The source is fed just before each scene frame and the component must see the result within that
// same frame. If the system ran after the components, each phase would arrive one frame late and
// the lists at the end would not match.
TEST(InputFacade, SystemFeedsComponentsAtTheStartOfEachFrame) {
    InjectedInputSource source;
    source.SetScreenSize({720.f, 1280.f});
    engine::Scene scene;
    // The pointer is used after the system is gone, which works because the scene that owns the
    // object is still alive.
    auto* reader = scene.CreateObject("reader")->AddComponent<TouchReader>();
    {
        // Lives in an inner scope so that its destruction can be observed: it sets the source when
        // made and clears it when it ends.
        engine::InputSystem system(scene, source);  // registers itself with the scene
        EXPECT_EQ(Input::Source(), &source);
        EXPECT_EQ(Input::ScreenSize(), (Vector2{720.f, 1280.f}));

        source.Press({1.f, 2.f});
        scene.Frame(1.f / 60.f);
        source.MoveTo({3.f, 2.f});
        scene.Frame(1.f / 60.f);
        source.Release();
        scene.Frame(1.f / 60.f);
        // A fourth frame with no touch adds nothing to the phases seen but adds one more false to
        // the held list.
        scene.Frame(1.f / 60.f);
    }
    EXPECT_EQ(reader->seen, (std::vector<TouchPhase>{TouchPhase::BEGAN, TouchPhase::MOVED, TouchPhase::ENDED}));
    // The pointer already counts as not held on the frame that shows ENDED, so the third entry is
    // false although a touch is still reported there.
    EXPECT_EQ(reader->held, (std::vector<bool>{true, true, false, false}));
    EXPECT_EQ(Input::Source(), nullptr);  // the system's end takes its source away
    scene.Frame(1.f / 60.f);              // and the scene no longer calls it
}

TEST(InputFacade, NoSourceMeansNoInput) {
    // Clears the process-wide source first, so the result does not depend on which test ran
    // before.
    Input::SetSource(nullptr);
    EXPECT_EQ(Input::TouchCount(), 0);
    EXPECT_FALSE(Input::BackReleased());
    engine::LogCapture log;
    // Asking for a touch that does not exist gives one marked CANCELLED and logs an error, so a
    // caller that skips the count check still gets a defined value.
    Touch t = Input::GetTouch(0);
    EXPECT_EQ(t.phase, TouchPhase::CANCELLED);
    EXPECT_EQ(log.Count(engine::LogLevel::ERROR, "GetTouch"), 1);
}

// ---- SDL events -------------------------------------------------------------------------------

namespace {

// Starts from a zeroed event and fills in only what the tests vary. Positions are in SDL's window
// units, with y counted down from the top.
SDL_Event MouseButton(Uint32 type, int x, int y, Uint8 button = SDL_BUTTON_LEFT, Uint32 which = 0) {
    SDL_Event e{};
    e.type = type;
    e.button.button = button;
    e.button.which = which;
    e.button.x = x;
    e.button.y = y;
    return e;
}
SDL_Event MouseMotion(int x, int y, Uint32 which = 0) {
    SDL_Event e{};
    e.type = SDL_MOUSEMOTION;
    e.motion.which = which;
    e.motion.x = x;
    e.motion.y = y;
    return e;
}
// SDL gives finger positions as shares of the window from 0 to 1, not in pixels, with y down. The
// touch id 1 marks a real touch device.
SDL_Event Finger(Uint32 type, SDL_FingerID id, float x, float y) {
    SDL_Event e{};
    e.type = type;
    e.tfinger.touchId = 1;
    e.tfinger.fingerId = id;
    e.tfinger.x = x;
    e.tfinger.y = y;
    return e;
}
// A repeat value other than 0 marks an event the system makes while a key is held down.
SDL_Event Key(Uint32 type, SDL_Keycode key, Uint8 repeat = 0) {
    SDL_Event e{};
    e.type = type;
    e.key.keysym.sym = key;
    e.key.repeat = repeat;
    return e;
}
// The default id 7 stands for the controller the source follows in these tests; passing another id
// plays a second controller. Stick values run from -32768 to 32767, with y pointing down.
SDL_Event Axis(Uint8 axis, Sint16 value, SDL_JoystickID which = 7) {
    SDL_Event e{};
    e.type = SDL_CONTROLLERAXISMOTION;
    e.caxis.which = which;
    e.caxis.axis = axis;
    e.caxis.value = value;
    return e;
}
// The two data fields carry the new width and height for a size change and stay 0 for events that
// need none.
SDL_Event Window(Uint8 what, int w = 0, int h = 0) {
    SDL_Event e{};
    e.type = SDL_WINDOWEVENT;
    e.window.event = what;
    e.window.data1 = w;
    e.window.data2 = h;
    return e;
}

// Feeds hand-made events straight to the source without starting SDL, on a 540 by 960 screen. The
// positions expected in the tests are worked out from that size.
class SdlInput : public ::testing::Test {
protected:
    void SetUp() override { source.SetScreenSize({540.f, 960.f}); }
    /// Runs one frame after `events` and returns the touch (or nothing).
    std::optional<Touch> Step(std::initializer_list<SDL_Event> events) {
        // Hands over all events before the single Update(), so they count as one frame however
        // many there are. An empty list runs a frame with no news, which is how waiting phases are
        // brought out.
        for (const SDL_Event& e : events) source.HandleEvent(e);
        source.Update();
        if (source.TouchCount() == 0) return std::nullopt;
        return source.GetTouch(0);
    }
    engine::SdlInputSource source;
};

}  // namespace

TEST_F(SdlInput, LeftMouseButtonIsTheFingerWithTheOriginBottomLeft) {
    auto t = Step({MouseMotion(5, 5), MouseButton(SDL_MOUSEBUTTONDOWN, 100, 200)});
    ASSERT_TRUE(t);
    EXPECT_EQ(t->phase, TouchPhase::BEGAN);
    // The y axis is turned over: 960 - 200 = 760.
    EXPECT_EQ(t->position, (Vector2{100.f, 760.f}));
    t = Step({MouseMotion(110, 190)});
    EXPECT_EQ(t->phase, TouchPhase::MOVED);
    // The mouse went from y 200 to 190, which is up the screen, so the delta in y is +10 and not
    // -10.
    EXPECT_EQ(t->deltaPosition, (Vector2{10.f, 10.f}));
    t = Step({MouseButton(SDL_MOUSEBUTTONUP, 110, 190)});
    EXPECT_EQ(t->phase, TouchPhase::ENDED);
    EXPECT_FALSE(Step({}));

    // Other buttons, and mouse events SDL makes up from touches, are not the finger.
    EXPECT_FALSE(Step({MouseButton(SDL_MOUSEBUTTONDOWN, 1, 1, SDL_BUTTON_RIGHT),
                       MouseButton(SDL_MOUSEBUTTONDOWN, 1, 1, SDL_BUTTON_LEFT, SDL_TOUCH_MOUSEID)}));
}

TEST_F(SdlInput, HighDensityScreensScaleWindowUnits) {
    source.SetScreenSize({1080.f, 1920.f}, 2.f);
    auto t = Step({MouseButton(SDL_MOUSEBUTTONDOWN, 10, 20)});
    ASSERT_TRUE(t);
    // Window units are scaled before the flip: (10, 20) becomes (20, 40), and 1920 - 40 = 1880.
    EXPECT_EQ(t->position, (Vector2{20.f, 1880.f}));
    source.HandleEvent(Window(SDL_WINDOWEVENT_SIZE_CHANGED, 600, 800));
    // The size event also comes in window units, so the factor 2 set earlier still applies: 600 by
    // 800 becomes 1200 by 1600.
    EXPECT_EQ(source.ScreenSize(), (Vector2{1200.f, 1600.f}));
}

TEST_F(SdlInput, FirstFingerOwnsTheTouch) {
    auto t = Step({Finger(SDL_FINGERDOWN, 4, 0.5f, 0.25f)});
    ASSERT_TRUE(t);
    // Shares of the screen become pixels with y turned over: 0.5 * 540 = 270 and (1 - 0.25) * 960
    // = 720.
    EXPECT_EQ(t->position, (Vector2{270.f, 720.f}));
    // A second finger and the mouse are ignored while the first finger is down.
    t = Step({Finger(SDL_FINGERDOWN, 9, 0.1f, 0.1f), Finger(SDL_FINGERMOTION, 9, 0.2f, 0.2f),
              MouseButton(SDL_MOUSEBUTTONDOWN, 1, 1), Finger(SDL_FINGERUP, 9, 0.2f, 0.2f)});
    // Stays STATIONARY although the other finger went down, moved and lifted and the mouse was
    // pressed; taking over any of those would have moved or ended the touch.
    EXPECT_EQ(t->phase, TouchPhase::STATIONARY);
    t = Step({Finger(SDL_FINGERMOTION, 4, 0.5f, 0.5f)});
    EXPECT_EQ(t->phase, TouchPhase::MOVED);
    EXPECT_EQ(t->position, (Vector2{270.f, 480.f}));
    t = Step({Finger(SDL_FINGERUP, 4, 0.5f, 0.5f)});
    EXPECT_EQ(t->phase, TouchPhase::ENDED);
    // The mouse press was ignored while the finger held the touch, so its late release has nothing
    // to end.
    EXPECT_FALSE(Step({MouseButton(SDL_MOUSEBUTTONUP, 1, 1)}));
}

TEST_F(SdlInput, LeftStickIsAVirtualFingerFromTheCentre) {
    EXPECT_FALSE(Step({Axis(SDL_CONTROLLER_AXIS_LEFTX, 4000)}));  // inside the dead zone
    auto t = Step({Axis(SDL_CONTROLLER_AXIS_LEFTX, 32767)});
    ASSERT_TRUE(t);
    EXPECT_EQ(t->phase, TouchPhase::BEGAN);
    // The touch starts at the centre of the screen, 540 / 2 and 960 / 2, even though the stick is
    // already fully pushed. A drag needs a starting point, and the deflection follows on the next
    // frame without a new event.
    EXPECT_EQ(t->position, (Vector2{270.f, 480.f}));
    EXPECT_TRUE(t->fromStick);
    t = Step({});
    EXPECT_EQ(t->phase, TouchPhase::MOVED);
    // The reach is a share of the screen's height, the floating joystick's unit.
    constexpr float REACH = engine::SdlInputSource::STICK_REACH * 960.f;
    EXPECT_FLOAT_EQ(t->position.x, 270.f + REACH);
    // Pushing the stick up moves the touch up the screen.
    t = Step({Axis(SDL_CONTROLLER_AXIS_LEFTX, 0), Axis(SDL_CONTROLLER_AXIS_LEFTY, -32767)});
    EXPECT_FLOAT_EQ(t->position.x, 270.f);
    // SDL reports up as a negative y, while the screen's y grows upward, so -32767 moves the touch
    // by +REACH.
    EXPECT_FLOAT_EQ(t->position.y, 480.f + REACH);
    EXPECT_TRUE(t->fromStick);
    // Another controller's stick is not this one.
    t = Step({Axis(SDL_CONTROLLER_AXIS_LEFTY, 0, 8)});
    // The event carries id 8 while the source follows controller 7. Had it counted, the stick
    // would have been back at rest and the touch would have ended here instead of two lines later.
    EXPECT_EQ(t->phase, TouchPhase::STATIONARY);
    t = Step({Axis(SDL_CONTROLLER_AXIS_LEFTY, 0)});
    EXPECT_EQ(t->phase, TouchPhase::ENDED);
    EXPECT_TRUE(t->fromStick);  // the lift too
    EXPECT_FALSE(Step({}));
    // The mouse's touch right after is a finger's again.
    t = Step({MouseButton(SDL_MOUSEBUTTONDOWN, 10, 10)});
    ASSERT_TRUE(t);
    EXPECT_FALSE(t->fromStick);
}

TEST_F(SdlInput, LosingFocusCancelsTheTouch) {
    ASSERT_TRUE(Step({MouseButton(SDL_MOUSEBUTTONDOWN, 10, 10)}));
    auto t = Step({Window(SDL_WINDOWEVENT_FOCUS_LOST)});
    EXPECT_EQ(t->phase, TouchPhase::CANCELLED);
    // The touch went away with the focus, so the button release that arrives afterwards must not
    // bring up an ENDED.
    EXPECT_FALSE(Step({MouseButton(SDL_MOUSEBUTTONUP, 10, 10)}));

    // A stick held through the focus loss must come back to rest before it touches again.
    ASSERT_TRUE(Step({Axis(SDL_CONTROLLER_AXIS_LEFTX, 32767)}));
    EXPECT_EQ(Step({Window(SDL_WINDOWEVENT_FOCUS_LOST)})->phase, TouchPhase::CANCELLED);
    // No axis event comes here, and the last known push is still full. A source that looked only
    // at the stick's position would start a new touch at once.
    EXPECT_FALSE(Step({}));
    // Returning to rest shows nothing itself, but it is what allows the next push to begin a
    // touch.
    EXPECT_FALSE(Step({Axis(SDL_CONTROLLER_AXIS_LEFTX, 0)}));
    EXPECT_EQ(Step({Axis(SDL_CONTROLLER_AXIS_LEFTX, 32767)})->phase, TouchPhase::BEGAN);
}

TEST_F(SdlInput, EscapeAndControllerBAreTheBackKey) {
    Step({Key(SDL_KEYDOWN, SDLK_ESCAPE)});
    EXPECT_TRUE(source.BackPressed());
    // Neither the repeated Escape nor the letter key may count as a press, so one frame after the
    // real press the signal is gone.
    Step({Key(SDL_KEYDOWN, SDLK_ESCAPE, 1), Key(SDL_KEYDOWN, SDLK_a)});  // key repeat is not a new press
    EXPECT_FALSE(source.BackPressed());
    Step({Key(SDL_KEYUP, SDLK_ESCAPE)});
    EXPECT_TRUE(source.BackReleased());

    // Sends the button's release with no press before it: the release alone is enough to report
    // the back key as released.
    SDL_Event b{};
    b.type = SDL_CONTROLLERBUTTONUP;
    b.cbutton.which = 7;
    b.cbutton.button = SDL_CONTROLLER_BUTTON_B;
    Step({b});
    EXPECT_TRUE(source.BackReleased());
    Step({});
    EXPECT_FALSE(source.BackReleased());
}

namespace {

// Uses the same default id as the stick events, so both belong to one controller unless a case
// says otherwise.
SDL_Event Button(Uint32 type, Uint8 button, SDL_JoystickID which = 7) {
    SDL_Event e{};
    e.type = type;
    e.cbutton.which = which;
    e.cbutton.button = button;
    return e;
}

}  // namespace

TEST_F(SdlInput, ControllerButtonsStepThePressAndGoBack) {
    struct Case {
        const char* name;
        std::vector<SDL_Event> events;
        // Steps use the screen's sense of direction: +1 in y is up and +1 in x is right.
        int stepX, stepY;
        bool submit, back;
    };
    // Steps and presses fire when a button goes down, so the release rows expect nothing. Two
    // steps in one frame do not add up to a diagonal: up followed by left gives (-1, 0).
    const Case cases[] = {
        {"d-pad up", {Button(SDL_CONTROLLERBUTTONDOWN, SDL_CONTROLLER_BUTTON_DPAD_UP)}, 0, 1, false, false},
        {"d-pad down", {Button(SDL_CONTROLLERBUTTONDOWN, SDL_CONTROLLER_BUTTON_DPAD_DOWN)}, 0, -1, false, false},
        {"d-pad left", {Button(SDL_CONTROLLERBUTTONDOWN, SDL_CONTROLLER_BUTTON_DPAD_LEFT)}, -1, 0, false, false},
        {"d-pad right", {Button(SDL_CONTROLLERBUTTONDOWN, SDL_CONTROLLER_BUTTON_DPAD_RIGHT)}, 1, 0, false, false},
        {"d-pad released", {Button(SDL_CONTROLLERBUTTONUP, SDL_CONTROLLER_BUTTON_DPAD_UP)}, 0, 0, false, false},
        {"south", {Button(SDL_CONTROLLERBUTTONDOWN, SDL_CONTROLLER_BUTTON_A)}, 0, 0, true, false},
        {"south released", {Button(SDL_CONTROLLERBUTTONUP, SDL_CONTROLLER_BUTTON_A)}, 0, 0, false, false},
        {"back", {Button(SDL_CONTROLLERBUTTONDOWN, SDL_CONTROLLER_BUTTON_BACK)}, 0, 0, false, true},
        {"east", {Button(SDL_CONTROLLERBUTTONDOWN, SDL_CONTROLLER_BUTTON_B)}, 0, 0, false, true},
        {"another controller's", {Button(SDL_CONTROLLERBUTTONDOWN, SDL_CONTROLLER_BUTTON_A, 8),
                                  Button(SDL_CONTROLLERBUTTONDOWN, SDL_CONTROLLER_BUTTON_DPAD_UP, 8)}, 0, 0, false, false},
        {"a later step wins", {Button(SDL_CONTROLLERBUTTONDOWN, SDL_CONTROLLER_BUTTON_DPAD_UP),
                               Button(SDL_CONTROLLERBUTTONDOWN, SDL_CONTROLLER_BUTTON_DPAD_LEFT)}, -1, 0, false, false},
    };
    Step({Axis(SDL_CONTROLLER_AXIS_LEFTX, 0)});  // follows controller 7
    // All cases share one source, so each must leave nothing behind; the second update at the end
    // of the loop proves that it does.
    for (const Case& c : cases) {
        for (const SDL_Event& e : c.events) source.HandleEvent(e);
        source.Update();
        const engine::NavigationInput n = source.Navigation();
        EXPECT_EQ(n.stepX, c.stepX) << c.name;
        EXPECT_EQ(n.stepY, c.stepY) << c.name;
        EXPECT_FALSE(n.stepFromStick) << c.name;
        EXPECT_EQ(n.submit, c.submit) << c.name;
        EXPECT_EQ(source.BackPressed(), c.back) << c.name;
        EXPECT_EQ(source.TouchCount(), 0) << c.name << ": buttons never touch";
        // Each lasts one frame.
        source.Update();
        // No release is sent for the buttons that went down, so the signals must end by themselves
        // after one frame and not wait for the button to come up.
        EXPECT_FALSE(source.Navigation().HasStep() || source.Navigation().submit || source.BackPressed()) << c.name;
    }
}

TEST_F(SdlInput, AStickPushStepsTheFocusOncePerPush) {
    struct Frame {
        // Raw axis values for one frame, applied to the same source as the rows before, so the
        // order of the rows matters.
        Sint16 x, y;  // SDL's axes: y down
        int stepX, stepY;
    };
    // A step needs a strong push, and the next one needs a return to near rest first. 12000 is too
    // weak and 32767 steps right. Swinging to (20000, -32767) gives nothing, because the stick
    // never came back. (3000, 0) ends that push, after which (-5000, -30000) steps up, as y is the
    // larger of the two. In the last row x is larger, so it steps left and the 8000 in y is
    // ignored.
    const Frame frames[] = {
        {12000, 0, 0, 0},        // steering gently: no step
        {32767, 0, 1, 0},        // pushed right
        {32767, 0, 0, 0},        // held: no repeat
        {20000, -32767, 0, 0},   // swung up without coming back: still the same push
        {3000, 0, 0, 0},         // back near rest
        {-5000, -30000, 0, 1},   // pushed up (SDL's y is down)
        {0, 0, 0, 0},
        {-30000, 8000, -1, 0},   // the main axis decides
    };
    for (const Frame& f : frames) {
        // Both axes are set before the update, so the frame judges the pair and never a
        // half-changed stick.
        source.HandleEvent(Axis(SDL_CONTROLLER_AXIS_LEFTX, f.x));
        source.HandleEvent(Axis(SDL_CONTROLLER_AXIS_LEFTY, f.y));
        source.Update();
        const engine::NavigationInput n = source.Navigation();
        EXPECT_EQ(n.stepX, f.stepX) << f.x << "," << f.y;
        EXPECT_EQ(n.stepY, f.stepY) << f.x << "," << f.y;
        if (n.HasStep()) {
            EXPECT_TRUE(n.stepFromStick);
        }
    }
}

// The claim filters steps on their way through the facade by where they came from: the third
// argument of Navigate tells whether the stick made the step. With the claim set, (1, 0) from the
// stick is hidden while (0, -1) from elsewhere and the submit press pass. Once the claim is lifted
// the same stick step comes through.
TEST(InputFacade, AClaimedStickStepsNothingButTheDPadStillDoes) {
    InjectedInputSource source;
    Input::SetSource(&source);
    Input::SetStickClaimed(true);
    source.Navigate(1, 0, true);
    source.Update();
    EXPECT_FALSE(Input::Navigation().HasStep());
    source.Navigate(0, -1, false);
    source.PressSubmit();
    source.Update();
    EXPECT_EQ(Input::Navigation().stepY, -1);
    EXPECT_TRUE(Input::Navigation().submit);
    Input::SetStickClaimed(false);
    source.Navigate(1, 0, true);
    source.Update();
    EXPECT_EQ(Input::Navigation().stepX, 1);
    // The source is a local object, so it has to be taken out of the static facade before the test
    // returns.
    Input::SetSource(nullptr);
    EXPECT_FALSE(Input::Navigation().HasStep());
}

// A virtual controller through SDL itself: plugged in, announced, followed, unplugged, and the
// next one taken over.
class VirtualController : public ::testing::Test {
protected:
    void SetUp() override {
        std::string why;
        // The controller subsystem must be running before a device is attached, and the reason for
        // a failure is printed with the assertion.
        ASSERT_TRUE(source.StartControllers(&why)) << why;
        source.SetScreenSize({540.f, 960.f});
    }
    void TearDown() override {
        // Unplugs whatever the test left attached, so that the next test starts with no virtual
        // devices. Ids are turned into indices one at a time, because each removal can shift the
        // indices of the others.
        for (SDL_JoystickID device : attached) SDL_JoystickDetachVirtual(DeviceIndexOf(device));
    }
    /// Plugs in a controller; returns its instance id.
    SDL_JoystickID Attach() {
        // SDL hands out a device index here, which changes as devices come and go. It is exchanged
        // at once for the instance id, which stays the same for as long as the device is plugged
        // in.
        const int index = tr::test::AttachVirtualController();
        EXPECT_GE(index, 0) << SDL_GetError();
        const SDL_JoystickID id = SDL_JoystickGetDeviceInstanceID(index);
        attached.push_back(id);
        return id;
    }
    void Detach(SDL_JoystickID id) {
        SDL_JoystickDetachVirtual(DeviceIndexOf(id));
        // Forgets the id, otherwise TearDown would try to detach the same device again.
        std::erase(attached, id);
    }
    // Gives -1 when no plugged-in device has the id.
    static int DeviceIndexOf(SDL_JoystickID id) {
        for (int i = 0; i < SDL_NumJoysticks(); ++i)
            if (SDL_JoystickGetDeviceInstanceID(i) == id) return i;
        return -1;
    }
    // SDL finds a joystick by instance id only while it is open, so the tests use this after the
    // source has begun to follow that controller.
    SDL_Joystick* Handle(SDL_JoystickID id) { return SDL_JoystickFromInstanceID(id); }
    /// Pumps SDL's events into the source and starts a frame.
    void Frame() {
        // Polling also makes SDL gather the virtual controller's new state, so axis and button
        // values set before this call arrive as events in the same frame.
        SDL_Event e;
        while (SDL_PollEvent(&e)) source.HandleEvent(e);
        source.Update();
    }

    engine::SdlInputSource source;
    // Instance ids of the controllers still plugged in, kept for the cleanup.
    std::vector<SDL_JoystickID> attached;
};

TEST_F(VirtualController, HotPluggedControllerSteersPressesAndHandsOver) {
    const SDL_JoystickID first = Attach();
    Frame();
    // The source picked up the controller from SDL's own announcement; the test never tells it
    // which one to use.
    ASSERT_EQ(source.ControllerId(), first);
    const SDL_JoystickID second = Attach();
    Frame();
    EXPECT_EQ(source.ControllerId(), first) << "one controller at a time";

    // Changes only the virtual device. The source learns of it through the events polled in the
    // next Frame().
    SDL_JoystickSetVirtualAxis(Handle(first), SDL_CONTROLLER_AXIS_LEFTX, 32767);
    Frame();
    ASSERT_EQ(source.TouchCount(), 1);
    EXPECT_TRUE(source.GetTouch(0).fromStick);
    EXPECT_EQ(source.GetTouch(0).phase, TouchPhase::BEGAN);
    SDL_JoystickSetVirtualButton(Handle(first), SDL_CONTROLLER_BUTTON_A, 1);
    Frame();
    EXPECT_TRUE(source.Navigation().submit);
    // Pressing the button leaves the stick's touch alone: it goes on from BEGAN at the centre to
    // MOVED, in the same frame that reports the submit.
    EXPECT_EQ(source.GetTouch(0).phase, TouchPhase::MOVED);

    // Unplugged mid-push: the touch lifts and the other controller takes over.
    Detach(first);
    Frame();
    // Unplugging ends the touch normally, unlike a loss of focus, which cancels it. The stick was
    // never returned to rest, so the source has to lift the touch itself.
    EXPECT_EQ(source.GetTouch(0).phase, TouchPhase::ENDED);
    EXPECT_EQ(source.ControllerId(), second);
    // This controller was plugged in all along but ignored; its buttons count from the moment it
    // is followed.
    SDL_JoystickSetVirtualButton(Handle(second), SDL_CONTROLLER_BUTTON_BACK, 1);
    Frame();
    EXPECT_TRUE(source.BackPressed());
    SDL_JoystickSetVirtualButton(Handle(second), SDL_CONTROLLER_BUTTON_DPAD_RIGHT, 1);
    Frame();
    EXPECT_EQ(source.Navigation().stepX, 1);
}
