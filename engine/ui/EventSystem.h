#pragma once
// Pointer events for the user interface: the first touch (engine/platform Input) is cast
// against every canvas's GraphicRaycaster each frame and dispatched to the topmost hit.
//
//   down   when the finger touches: to the PointerDownReceivers of the first object, from the
//          hit one upwards, that has any; the click and drag objects are chosen the same way at
//          the same moment (every receiver of the kind on the chosen object gets the event);
//   drag   once the finger moved dragThreshold pixels from where it touched: begin, then one
//          drag per move, end on lift;
//   up     when the finger lifts (or the touch is cancelled): to the receiver that got down;
//   click  on lift, when the click receiver found at the lift point is the one chosen at the
//          touch (so sliding off a button and lifting elsewhere clicks nothing); never on cancel;
//   enter / exit as the held finger moves onto and off objects (exit for all on lift).
// A game controller works the screens through a focus instead (engine/ui/Focus.h): its steps
// move the focus between the topmost screen's widgets, its south button clicks the focused one
// (the click receivers of its object, as a tap would). The touch of a controller's stick is not
// a pointer and is ignored here.
// Touching selects the first SelectReceiver up the hit's chain (or clears the selection);
// text typed while something is selected goes to it (SubmitText / SubmitKey).
//
// Raycasts respect inactive objects, disabled graphics, raycastTarget = false, and canvas
// groups with blocksRaycasts = false; hits come topmost first: canvases by descending sort
// order, inside a canvas the last drawn first. Interactable groups are the widgets' business
// (they still receive events and ignore them).
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/core/Object.h"
#include "engine/ui/Focus.h"

namespace engine::ui {

class Graphic;
class Canvas;

struct RaycastResult {
    Ref<SceneObject> object;   // the hit graphic's object
    Ref<Graphic> graphic;
    Ref<Canvas> canvas;
    int sortOrder = 0;         // of the canvas
    int depth = 0;             // draw index inside the canvas; higher is on top
    Vector2 screenPosition{0.f, 0.f};
};

struct PointerEvent {
    Vector2 position{0.f, 0.f};       // screen pixels, bottom-left origin
    Vector2 delta{0.f, 0.f};          // since the previous frame
    Vector2 pressPosition{0.f, 0.f};  // where the finger touched
    RaycastResult currentRaycast;     // topmost hit under the finger now (empty if none)
    RaycastResult pressRaycast;       // topmost hit where it touched
    bool dragging = false;
    bool cancelled = false;           // up because the system took the touch away
};

// Receivers: components implement the ones they want.
class PointerDownReceiver { public: virtual ~PointerDownReceiver() = default; virtual void OnPointerDown(const PointerEvent&) = 0; };
class PointerUpReceiver { public: virtual ~PointerUpReceiver() = default; virtual void OnPointerUp(const PointerEvent&) = 0; };
class PointerClickReceiver { public: virtual ~PointerClickReceiver() = default; virtual void OnPointerClick(const PointerEvent&) = 0; };
class PointerEnterReceiver { public: virtual ~PointerEnterReceiver() = default; virtual void OnPointerEnter(const PointerEvent&) = 0; };
class PointerExitReceiver { public: virtual ~PointerExitReceiver() = default; virtual void OnPointerExit(const PointerEvent&) = 0; };
class DragReceiver {
public:
    virtual ~DragReceiver() = default;
    virtual void OnBeginDrag(const PointerEvent&) {}
    virtual void OnDrag(const PointerEvent&) = 0;
    virtual void OnEndDrag(const PointerEvent&) {}
};
class SelectReceiver {
public:
    virtual ~SelectReceiver() = default;
    virtual void OnSelect() {}
    virtual void OnDeselect() {}
};
enum class UiKey { BACKSPACE, DELETE, LEFT, RIGHT, HOME, END, SUBMIT };
class TextInputReceiver {
public:
    virtual ~TextInputReceiver() = default;
    virtual void OnTextInput(std::string_view utf8) = 0;
    virtual void OnKey(UiKey key) = 0;
};

/// Sits on a root canvas's object and finds the graphics under a screen point.
class GraphicRaycaster : public Component {
public:
    GraphicRaycaster() = default;
    GraphicRaycaster(const GraphicRaycaster&) = default;
    template <class V> void Visit(V&) {}

    /// Appends the hits under `screenPoint`, topmost first.
    void Raycast(Vector2 screenPoint, std::vector<RaycastResult>& out);
};

class EventSystem : public Component {
public:
    float dragThreshold = 10.f;  // pixels the finger moves before a drag begins

    EventSystem() = default;
    /// A copy starts with no pointer state.
    EventSystem(const EventSystem& other) : Component(other), dragThreshold(other.dragThreshold) {}

    template <class V> void Visit(V& v) { v("dragThreshold", dragThreshold); }

    /// The most recently enabled event system still enabled, or null.
    static EventSystem* Current();

    /// Every hit under `screenPoint` over the canvases of this system's scene, topmost first,
    /// into `out` (cleared). Lays out the rectangles it crosses.
    void RaycastAll(Vector2 screenPoint, std::vector<RaycastResult>& out);

    /// The selected object (an input field being edited), or null.
    SceneObject* Selected() const { return selected.Get(); }
    /// Deselects the previous object (OnDeselect) and selects `object` (OnSelect); null clears.
    void SetSelected(SceneObject* object);

    /// Typed text and editing keys, for the selected object's TextInputReceiver.
    void SubmitText(std::string_view utf8);
    void SubmitKey(UiKey key);

    /// Reads this frame's touch and dispatches (the frame calls it; tests may too).
    void ProcessInput();

    /// The widget a controller's south button presses. While the controller is in use, the
    /// focus is kept as long as it stays focusable on the topmost screen, and otherwise moves to
    /// that screen's first focusable widget; null when there is none.
    SceneObject* Focused() const { return focused.Get(); }
    /// A controller stepped or pressed since a finger last touched: widgets show the focus only
    /// then.
    bool FocusShown() const { return focusShown; }
    /// Focuses `object` (null: nothing) and shows the focus.
    void SetFocused(SceneObject* object);

    /// Whether the finger is down on something (a press in progress).
    bool IsPointerPressed() const { return pressActive; }
    const PointerEvent& LastPointerEvent() const { return event; }

protected:
    void OnEnabled() override;
    void OnDisabled() override;
    /// Only the current event system reads the touch.
    void OnFrame() override { if (Current() == this) ProcessInput(); }

private:
    void Press(Vector2 position);
    void Move(Vector2 position, Vector2 delta);
    void Lift(Vector2 position, bool cancelled, bool raycast = true);
    void UpdateHover(SceneObject* now);
    void Hit(Vector2 position);
    /// The controller's step and press of this frame.
    void ProcessNavigation();

    PointerEvent event;
    std::vector<RaycastResult> hits;     // reused each frame
    std::vector<Canvas*> canvases;       // reused each frame
    Ref<SceneObject> downReceiver, clickReceiver, dragReceiver;  // objects chosen at the touch
    Ref<SceneObject> hovered;
    Ref<SceneObject> selected;
    bool pressActive = false;
    std::vector<Focusable> focusables;   // reused each frame
    Ref<SceneObject> focused;
    bool focusShown = false;
};

}  // namespace engine::ui
