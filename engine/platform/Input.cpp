/*
 * Turns fed pointer calls into one touch phase per frame and serves the result to the game through
 * static functions. Press, MoveTo, Release and Cancel append to a ring buffer, and Update() takes
 * from it only what one frame can show, so the rest waits for later frames. Two states run side by
 * side: fedDown and fedPosition follow the calls, hasTouch and touch follow the frames. Input
 * reads whichever source is installed, and InputSystem installs one for its own lifetime.
 */
#include "engine/platform/Input.h"

#include "engine/core/Log.h"

namespace engine {

// ---- InjectedInputSource ------------------------------------------------------------------

void InjectedInputSource::Queue(EventKind kind, Vector2 position, bool fromStick) {
    if (queueCount > 0) {
        // The newest event sits count - 1 places after the head, wrapping at the end of the array.
        PointerEvent& last = queue[(queueHead + queueCount - 1) % MAX_QUEUED];
        // Only where the finger is at the frame matters, not the path in between.
        if (kind == EventKind::MOVE && last.kind == EventKind::MOVE) {
            last.position = position;
            return;
        }
        // At the limit a move is dropped and any other event takes the newest slot, so the count
        // never passes 64 and the events at the head are kept.
        if (queueCount == MAX_QUEUED) {
            // Far more presses than frames: keep the latest state rather than the oldest taps.
            if (kind != EventKind::MOVE) last = {kind, position, fromStick};
            return;
        }
    }
    // With the head at 60 and 10 events queued, the new one goes to slot 70 % 64 = 6.
    queue[(queueHead + queueCount) % MAX_QUEUED] = {kind, position, fromStick};
    ++queueCount;
}

void InjectedInputSource::Press(Vector2 position, bool fromStick) {
    // The finger keeps the fromStick of the press that put it down; the one given here is ignored.
    if (fedDown) {
        MoveTo(position);
        return;
    }
    fedDown = true;
    fedPosition = position;
    Queue(EventKind::PRESS, position, fromStick);
}

void InjectedInputSource::MoveTo(Vector2 position) {
    if (!fedDown) return;  // hovering is not touching
    fedPosition = position;
    Queue(EventKind::MOVE, position);
}

void InjectedInputSource::Release() { Release(fedPosition); }

void InjectedInputSource::Release(Vector2 position) {
    if (!fedDown) return;
    fedDown = false;
    fedPosition = position;
    Queue(EventKind::RELEASE, position);
}

void InjectedInputSource::Cancel() {
    if (!fedDown) return;
    fedDown = false;
    // ApplyFrame() ignores the position of a cancel: the touch ends where its last consumed move
    // left it.
    Queue(EventKind::CANCEL, fedPosition);
}

void InjectedInputSource::ApplyFrame() {
    auto pop = [this]() {
        PointerEvent e = queue[queueHead];
        queueHead = (queueHead + 1) % MAX_QUEUED;
        --queueCount;
        return e;
    };
    // This looks at the previous frame's touch. One that ended or was cancelled then is not
    // active, so it is removed now, after being visible for exactly one frame.
    const bool active = hasTouch && (touch.phase == TouchPhase::BEGAN || touch.phase == TouchPhase::MOVED ||
                                     touch.phase == TouchPhase::STATIONARY);
    if (!active) {
        hasTouch = false;
        while (queueCount > 0) {
            PointerEvent e = pop();
            // With no finger down, only a press can start a touch; other events met before it are
            // discarded.
            if (e.kind != EventKind::PRESS) continue;
            // Moves queued after the press stay for the next frame: they are its first MOVED.
            hasTouch = true;
            touch = Touch{0, e.position, {0.f, 0.f}, TouchPhase::BEGAN, e.fromStick};
            break;
        }
        return;
    }

    const Vector2 start = touch.position;
    Vector2 position = start;
    bool ended = false;
    // Stopping at the lift leaves a following press for the next frame. Two taps fed between two
    // frames therefore read BEGAN, ENDED, BEGAN, ENDED over four frames.
    while (queueCount > 0 && !ended) {
        PointerEvent e = pop();
        switch (e.kind) {
            case EventKind::PRESS:
            case EventKind::MOVE: position = e.position; break;
            case EventKind::RELEASE:
                position = e.position;
                touch.phase = TouchPhase::ENDED;
                ended = true;
                break;
            case EventKind::CANCEL:
                touch.phase = TouchPhase::CANCELLED;
                ended = true;
                break;
        }
    }
    // The phase compares where the frame starts and ends, so a move to the same spot is
    // STATIONARY.
    if (!ended) touch.phase = position != start ? TouchPhase::MOVED : TouchPhase::STATIONARY;
    // A lift can carry movement too: held at (10, 20) and released at (13, 20) gives ENDED with a
    // delta of (3, 0).
    touch.deltaPosition = position - start;
    touch.position = position;
}

void InjectedInputSource::Update() {
    ApplyFrame();
    // Back key and navigation are flags, not a queue: they last one frame, and several presses
    // between two updates count as one. A press and a release in the same interval both show in
    // the same frame.
    backPressed = backDownQueued;
    backReleased = backUpQueued;
    backDownQueued = backUpQueued = false;
    navigation = queuedNavigation;
    queuedNavigation = NavigationInput{};
}

Touch InjectedInputSource::GetTouch(int index) const {
    if (index != 0 || !hasTouch) return Touch{};
    return touch;
}

// ---- Input ------------------------------------------------------------------------------------

namespace {
InputSource* g_source = nullptr;
bool g_stickClaimed = false;
}

void Input::SetSource(InputSource* source) { g_source = source; }
InputSource* Input::Source() { return g_source; }

int Input::TouchCount() { return g_source ? g_source->TouchCount() : 0; }

Touch Input::GetTouch(int index) {
    // This also covers a missing source: the count is then 0, so every index is refused before
    // g_source is used.
    if (index < 0 || index >= TouchCount()) {
        Log::Error("Input::GetTouch({}) with {} touches: read TouchCount() first", index, TouchCount());
        return Touch{};
    }
    return g_source->GetTouch(index);
}

bool Input::BackPressed() { return g_source && g_source->BackPressed(); }
bool Input::BackReleased() { return g_source && g_source->BackReleased(); }
Vector2 Input::ScreenSize() { return g_source ? g_source->ScreenSize() : Vector2{0.f, 0.f}; }

bool Input::PointerHeld() {
    if (TouchCount() == 0) return false;
    TouchPhase p = g_source->GetTouch(0).phase;
    // A touch in its ENDED or CANCELLED frame still counts in TouchCount() but is no longer held.
    return p == TouchPhase::BEGAN || p == TouchPhase::MOVED || p == TouchPhase::STATIONARY;
}

NavigationInput Input::Navigation() {
    if (!g_source) return {};
    NavigationInput n = g_source->Navigation();
    // Only the copy's step is cleared: d-pad steps and submit still get through while the stick is
    // claimed.
    if (g_stickClaimed && n.stepFromStick) n.stepX = n.stepY = 0;
    return n;
}

void Input::SetStickClaimed(bool claimed) { g_stickClaimed = claimed; }
bool Input::StickClaimed() { return g_stickClaimed; }

// ---- InputSystem ------------------------------------------------------------------------------

InputSystem::InputSystem(Scene& scene_, InputSource& source_) : scene(scene_), source(source_) {
    Input::SetSource(&source);
    Input::SetStickClaimed(false);
    scene.AddSystem(this);
}

InputSystem::~InputSystem() {
    scene.RemoveSystem(this);
    // Another source may have been installed since; clearing it here would cut off the input of
    // its owner.
    if (Input::Source() == &source) Input::SetSource(nullptr);
    Input::SetStickClaimed(false);
}

}  // namespace engine
