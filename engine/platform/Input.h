#pragma once
// Touch and key input as the game reads it: the first touch, with the phone's phases, and the
// back key.
//
// Conventions: positions are in pixels of the screen, origin at the BOTTOM-LEFT corner, y up (as
// a phone reports touches and as the camera's viewport projection expects). Only the first
// finger is followed; further fingers are ignored until it lifts.
//
// Phases, one per frame:
//   BEGAN       the finger touched down this frame (delta 0)
//   MOVED       held, and it moved since the previous frame
//   STATIONARY  held, and it did not move
//   ENDED       lifted this frame (the position is where it lifted)
//   CANCELLED   the system took the touch away (focus lost); not a lift
// After ENDED or CANCELLED the next frame has no touch. A tap that goes down and up between two
// frames is not lost: it gives BEGAN on one frame and ENDED on the next.
//
// A game controller adds two things (SdlInputSource.h says how its buttons map):
//   - its left stick drives the first touch like a finger (the touch says `fromStick`): it steers
//     what a finger steers, and the user interface ignores it, since a stick points nowhere on
//     the screen;
//   - NavigationInput: steps of the focus between the screen's buttons and a press of the
//     focused one (engine/ui EventSystem reads them).
//
// The game reads input through the static `Input` facade, which reads the current InputSource.
// An InputSource is what produces the touches: `InjectedInputSource` is fed by calls (tests,
// autoplay), `SdlInputSource` (SdlInputSource.h) by SDL's events. `InputSystem` updates the
// source at the input point of each frame, before anything reads it.
//
// Main thread only. Updating and reading allocate nothing.
#include <array>
#include <cstddef>

#include "engine/core/Math.h"
#include "engine/core/Scene.h"

namespace engine {

enum class TouchPhase { BEGAN, MOVED, STATIONARY, ENDED, CANCELLED };

struct Touch {
    int fingerId = 0;
    Vector2 position{0.f, 0.f};       // pixels, bottom-left origin
    Vector2 deltaPosition{0.f, 0.f};  // pixels moved since the previous frame
    TouchPhase phase = TouchPhase::CANCELLED;
    bool fromStick = false;           // a game controller's stick moves it, not a finger
};

/// What a game controller asks of the user interface during one frame.
struct NavigationInput {
    int stepX = 0, stepY = 0;  // -1, 0 or 1: one step of the focus, y up (one step per push)
    bool stepFromStick = false;  // the step came from the stick, not the d-pad
    bool submit = false;       // the south button went down: press the focused button

    bool HasStep() const { return stepX != 0 || stepY != 0; }
};

class InputSource {
public:
    virtual ~InputSource() = default;
    /// Starts a new frame: what happened since the previous call becomes this frame's state.
    virtual void Update() = 0;
    /// 0 or 1: only the first touch is followed.
    virtual int TouchCount() const = 0;
    /// [Limit: 0 <= index < TouchCount()]
    virtual Touch GetTouch(int index) const = 0;
    /// The back key went down during the last frame.
    virtual bool BackPressed() const = 0;
    /// The back key went up during the last frame (menus act on the release).
    virtual bool BackReleased() const = 0;
    /// Screen size in pixels.
    virtual Vector2 ScreenSize() const = 0;
    /// A game controller's focus step and press during the last frame; none by default.
    virtual NavigationInput Navigation() const { return {}; }
};

/// A source fed by calls. Between two Update() calls it queues what it is told, in order; each
/// Update() then turns the queue into the next frame's touch. Feeding is forgiving: a press while
/// the finger is already down is a move, a release or cancel with no finger down is ignored.
class InjectedInputSource : public InputSource {
public:
    static constexpr size_t MAX_QUEUED = 64;  // pointer events kept between two frames

    /// `fromStick`: the touch is a game controller stick's (Touch::fromStick), until it lifts.
    void Press(Vector2 position, bool fromStick = false);
    void MoveTo(Vector2 position);
    /// Lifts the finger where it last was.
    void Release();
    void Release(Vector2 position);
    void Cancel();
    /// Press and release: BEGAN on the next frame, ENDED on the one after.
    void Tap(Vector2 position) { Press(position); Release(position); }

    void PressBack() { backDownQueued = true; }
    void ReleaseBack() { backUpQueued = true; }
    /// A focus step (x and y each -1, 0 or 1) on the next frame; a later step in the same frame
    /// replaces it.
    void Navigate(int stepX, int stepY, bool fromStick = false) {
        queuedNavigation.stepX = stepX;
        queuedNavigation.stepY = stepY;
        queuedNavigation.stepFromStick = fromStick;
    }
    /// The south button on the next frame.
    void PressSubmit() { queuedNavigation.submit = true; }

    void SetScreenSize(Vector2 pixels) { screenSize = pixels; }
    /// Whether the finger is down as fed so far (not as the frame sees it yet).
    bool IsFingerDown() const { return fedDown; }

    void Update() override;
    int TouchCount() const override { return hasTouch ? 1 : 0; }
    Touch GetTouch(int index) const override;
    bool BackPressed() const override { return backPressed; }
    bool BackReleased() const override { return backReleased; }
    Vector2 ScreenSize() const override { return screenSize; }
    NavigationInput Navigation() const override { return navigation; }

private:
    enum class EventKind { PRESS, MOVE, RELEASE, CANCEL };
    struct PointerEvent {
        EventKind kind;
        Vector2 position;
        bool fromStick = false;
    };
    void Queue(EventKind kind, Vector2 position, bool fromStick = false);
    /// Consumes events from the head of the queue until one frame's worth is used.
    void ApplyFrame();

    std::array<PointerEvent, MAX_QUEUED> queue{};
    size_t queueHead = 0;
    size_t queueCount = 0;
    bool fedDown = false;
    Vector2 fedPosition{0.f, 0.f};

    Touch touch;
    bool hasTouch = false;
    bool backDownQueued = false, backUpQueued = false;
    bool backPressed = false, backReleased = false;
    NavigationInput queuedNavigation, navigation;
    Vector2 screenSize{540.f, 960.f};
};

/// The game's view of the input: the current source's state for this frame.
class Input {
public:
    /// The source every call reads (not owned; null: no input at all).
    static void SetSource(InputSource* source);
    static InputSource* Source();

    static int TouchCount();
    /// The touch at `index`; out of range logs an error and gives a CANCELLED touch at (0, 0).
    static Touch GetTouch(int index);
    static bool BackPressed();
    static bool BackReleased();
    static Vector2 ScreenSize();
    /// The primary pointer (first touch, mouse's left button) is held this frame.
    static bool PointerHeld();
    static NavigationInput Navigation();

    /// The game says whether the stick steers something this frame (a race is on). While it
    /// does, the stick's pushes are not focus steps: steering must not walk the screen's focus.
    static void SetStickClaimed(bool claimed);
    static bool StickClaimed();
};

/// Updates a source at the input point of every frame of `scene`, and makes it the source Input
/// reads while the system lives. It registers itself with the scene on construction and leaves
/// it on destruction, so it must go before the scene does.
class InputSystem : public SceneSystem {
public:
    InputSystem(Scene& scene, InputSource& source);
    ~InputSystem() override;
    InputSystem(const InputSystem&) = delete;
    InputSystem& operator=(const InputSystem&) = delete;

    void OnInput() override { source.Update(); }
    InputSource& Source() const { return source; }

private:
    Scene& scene;
    InputSource& source;
};

}  // namespace engine
