/*
 * Turns the first touch and the controller's input into events for the components of UI objects. A
 * touch runs through Press, Move and Lift, which share one `event` and the receivers found at the
 * press; each raycasts the canvases, topmost first, and takes the front hit. Navigation keeps a
 * focus of its own and clicks the focused object directly, without a raycast. Objects are held by
 * reference and fetched again before most dispatches, because a receiver may destroy them.
 */
#include "engine/ui/EventSystem.h"

#include <algorithm>

#include "engine/core/SceneObject.h"
#include "engine/platform/Input.h"
#include "engine/ui/UiWalk.h"

namespace engine::ui {

namespace {

// Kept in enabling order: the back entry is the current system, and disabling it hands the role to
// the one enabled before it.
std::vector<EventSystem*>& Systems() {
    static std::vector<EventSystem*> list;
    return list;
}

// The first object from `o` upwards with an enabled component of kind R (events bubble up);
// every such component on that object receives the event.
template <class R>
SceneObject* FindReceiver(SceneObject* o) {
    for (; o; o = o->Parent()) {
        for (size_t i = 0; i < o->ComponentCount(); ++i) {
            Component& c = o->ComponentAt(i);
            if (c.IsEnabledInScene() && dynamic_cast<R*>(&c)) return o;
        }
    }
    return nullptr;
}

template <class R, class F>
void ForEachOn(SceneObject& o, F&& f) {
    for (size_t i = 0; i < o.ComponentCount(); ++i) {
        Component& c = o.ComponentAt(i);
        if (!c.IsEnabledInScene()) continue;
        if (auto* r = dynamic_cast<R*>(&c)) f(*r);
    }
}

bool IsSelfOrAncestorOf(const SceneObject& ancestor, const SceneObject* o) {
    // A null `o` lies below nothing, which lets UpdateHover walk a whole chain to the root when
    // the pointer comes from or goes to nowhere.
    return o && (o == &ancestor || o->IsDescendantOf(ancestor));
}

}  // namespace

void GraphicRaycaster::Raycast(Vector2 screenPoint, std::vector<RaycastResult>& out) {
    Canvas* canvas = Find<Canvas>();
    // A canvas nested under an enabled one adds no hits of its own here, since it is laid out and
    // drawn as part of its parent.
    if (!IsEnabledInScene() || !canvas || !canvas->IsEnabledInScene() || !canvas->IsRootCanvas()) return;
    const size_t first = out.size();
    int depth = 0;
    detail::WalkCanvas(*canvas, [&](Graphic& g, const GroupState& state) {
        // Counted before the filters, so depth is the place in the whole walk: when the first
        // graphic is skipped, the second still gets 1.
        const int d = depth++;
        if (!g.raycastTarget || !state.blocksRaycasts) return;
        const RectTransform* rt = g.Rect();
        if (!rt) return;
        // Rectangles were just laid out by the walk: test in the graphic's own space.
        const Matrix4 inv = glm::inverse(g.GetTransform().LocalToWorld());
        const Vector2 local = Vector2(inv * Vector4(screenPoint, 0.f, 1.f));
        if (!rt->LocalRect().Contains(local) || !g.AcceptsRaycast(screenPoint)) return;
        RaycastResult r;
        r.object = &g.GetSceneObject();
        r.graphic = &g;
        r.canvas = canvas;
        r.sortOrder = canvas->sortOrder;
        r.depth = d;
        r.screenPosition = screenPoint;
        out.push_back(r);
    });
    // Hits were added in walk order. Only this canvas's share is turned round, so its last walked
    // graphic comes first while hits from canvases tested earlier stay ahead.
    std::reverse(out.begin() + static_cast<std::ptrdiff_t>(first), out.end());
}

EventSystem* EventSystem::Current() {
    auto& list = Systems();
    return list.empty() ? nullptr : list.back();
}

void EventSystem::OnEnabled() {
    auto& list = Systems();
    // Removing first moves a system that is already listed to the back instead of listing it
    // twice.
    list.erase(std::remove(list.begin(), list.end(), this), list.end());
    list.push_back(this);
}

// A running press ends as cancelled, so its receivers still get their up and end-drag events but
// no click. Selection and focus are dropped afterwards.
void EventSystem::OnDisabled() {
    auto& list = Systems();
    list.erase(std::remove(list.begin(), list.end(), this), list.end());
    // No raycast here: the scene may be tearing down around us.
    if (pressActive) Lift(event.position, true, false);
    SetSelected(nullptr);
    focused = nullptr;
    focusShown = false;
}

void EventSystem::RaycastAll(Vector2 screenPoint, std::vector<RaycastResult>& out) {
    out.clear();
    detail::SortedRootCanvases(GetScene(), canvases);
    // Topmost canvas first: the sorted list ends with the last drawn.
    for (size_t i = canvases.size(); i-- > 0;)
        if (GraphicRaycaster* rc = canvases[i]->Find<GraphicRaycaster>()) rc->Raycast(screenPoint, out);
}

void EventSystem::SetSelected(SceneObject* object) {
    SceneObject* previous = selected.Get();
    if (previous == object) return;
    // Stored before the callbacks run, so an OnDeselect that selects something else wins: the
    // check below then fails and `object` gets no OnSelect.
    selected = object;
    if (previous) ForEachOn<SelectReceiver>(*previous, [](SelectReceiver& r) { r.OnDeselect(); });
    if (object && selected.Get() == object) ForEachOn<SelectReceiver>(*object, [](SelectReceiver& r) { r.OnSelect(); });
}

void EventSystem::SubmitText(std::string_view utf8) {
    if (SceneObject* o = selected.Get()) ForEachOn<TextInputReceiver>(*o, [&](TextInputReceiver& r) { r.OnTextInput(utf8); });
}

void EventSystem::SubmitKey(UiKey key) {
    if (SceneObject* o = selected.Get()) ForEachOn<TextInputReceiver>(*o, [&](TextInputReceiver& r) { r.OnKey(key); });
}

void EventSystem::ProcessInput() {
    // Runs before the touch is looked at, so a controller works with no finger down. A touch that
    // begins in the same call hides the focus again.
    ProcessNavigation();
    // A stick's touch points nowhere on the screen: for the widgets it is no touch at all.
    if (Input::TouchCount() == 0 || Input::GetTouch(0).fromStick) {
        if (pressActive) Lift(event.position, true);  // the touch vanished without a lift
        return;
    }
    const Touch t = Input::GetTouch(0);
    switch (t.phase) {
        case TouchPhase::BEGAN:
            // A press still open is cancelled first, because Press() overwrites the event and
            // receivers that Lift() needs to close it.
            if (pressActive) Lift(event.position, true);
            focusShown = false;  // the finger is back: the controller's focus hides
            Press(t.position);
            break;
        case TouchPhase::MOVED:
        case TouchPhase::STATIONARY:
            // A touch that began before this system watched is not ours to follow.
            if (pressActive) Move(t.position, t.position - event.position);
            break;
        case TouchPhase::ENDED:
            if (pressActive) Lift(t.position, false);
            break;
        case TouchPhase::CANCELLED:
            if (pressActive) Lift(t.position, true);
            break;
    }
}

void EventSystem::SetFocused(SceneObject* object) {
    focused = object;
    focusShown = true;
}

void EventSystem::ProcessNavigation() {
    const NavigationInput nav = Input::Navigation();
    const bool used = nav.submit || nav.HasStep();
    // Walking the canvases costs a frame's layout: only while a controller is in use.
    if (!used && !focusShown) return;
    // Remembered before `focusShown` is raised below. With the focus hidden on the third entry,
    // the first step only shows it there, and the second step moves it.
    const bool wasShown = focusShown;
    CollectFocusables(GetScene(), canvases, focusables);
    int at = -1;
    for (size_t i = 0; i < focusables.size(); ++i)
        if (focusables[i].object.Get() == focused.Get()) at = static_cast<int>(i);
    if (at < 0) {
        // The focused object is no longer in the list, or there was none: start at the first
        // entry, or at none when the list is empty.
        at = focusables.empty() ? -1 : 0;
    } else if (nav.HasStep() && wasShown) {  // the first step only shows where the focus is
        // A negative answer means there is nowhere to go, and the focus stays put.
        if (const int next = FocusStep(focusables, at, nav.stepX, nav.stepY); next >= 0) at = next;
    }
    focused = at >= 0 ? focusables[static_cast<size_t>(at)].object.Get() : nullptr;
    if (used) focusShown = true;
    SceneObject* target = focused.Get();
    if (!nav.submit || !target) return;
    PointerEvent click;
    click.position = click.pressPosition = focusables[static_cast<size_t>(at)].centre;
    click.currentRaycast.object = target;
    click.pressRaycast.object = target;
    // The click goes to the focused object alone, with no down or up around it, and leaves the
    // state of a touch press untouched.
    ForEachOn<PointerClickReceiver>(*target, [&](PointerClickReceiver& r) { r.OnPointerClick(click); });
}

void EventSystem::Hit(Vector2 position) {
    RaycastAll(position, hits);
    event.currentRaycast = hits.empty() ? RaycastResult{} : hits.front();
}

void EventSystem::Press(Vector2 position) {
    event = PointerEvent{};
    event.position = position;
    event.pressPosition = position;
    Hit(position);
    event.pressRaycast = event.currentRaycast;
    pressActive = true;
    SceneObject* target = event.currentRaycast.object.Get();
    UpdateHover(target);

    // A press that finds no select receiver passes null here, so touching empty space clears the
    // selection.
    SetSelected(FindReceiver<SelectReceiver>(target));

    // Each kind is searched for separately and may sit on a different ancestor: a button can take
    // the click while a list above it takes the drag. The three stay fixed until the lift.
    downReceiver = FindReceiver<PointerDownReceiver>(target);
    clickReceiver = FindReceiver<PointerClickReceiver>(target);
    dragReceiver = FindReceiver<DragReceiver>(target);
    if (SceneObject* o = downReceiver.Get())
        ForEachOn<PointerDownReceiver>(*o, [&](PointerDownReceiver& r) { r.OnPointerDown(event); });
}

void EventSystem::Move(Vector2 position, Vector2 delta) {
    event.delta = delta;
    event.position = position;
    Hit(position);
    UpdateHover(event.currentRaycast.object.Get());
    // Measured from the press point, so slow movement adds up. With a threshold of 10 and a press
    // at (100, 100), reaching (106, 108) is a distance of 10 and begins the drag; OnDrag follows
    // in the same call if the touch moved.
    if (dragReceiver && !event.dragging && glm::length(position - event.pressPosition) >= dragThreshold) {
        event.dragging = true;
        ForEachOn<DragReceiver>(*dragReceiver.Get(), [&](DragReceiver& r) { r.OnBeginDrag(event); });
    }
    // Read again: the begin may have destroyed the object.
    if (SceneObject* o = dragReceiver.Get(); o && event.dragging && (delta.x != 0.f || delta.y != 0.f))
        ForEachOn<DragReceiver>(*o, [&](DragReceiver& r) { r.OnDrag(event); });
}

void EventSystem::Lift(Vector2 position, bool cancelled, bool raycast) {
    event.delta = position - event.position;
    event.position = position;
    event.cancelled = cancelled;
    if (raycast) Hit(position);
    else event.currentRaycast = RaycastResult{};
    // Cleared before any receiver runs, so one that disables this system does not set off a second
    // lift through OnDisabled().
    pressActive = false;
    // The up event goes to the object that took the down, wherever the finger is now.
    if (SceneObject* o = downReceiver.Get())
        ForEachOn<PointerUpReceiver>(*o, [&](PointerUpReceiver& r) { r.OnPointerUp(event); });
    if (!cancelled) {
        // A click needs the release to lead to the same click receiver as the press, though the
        // graphics hit may differ. A drag does not prevent it; `event.dragging` is still set then,
        // so a receiver can tell.
        SceneObject* now = FindReceiver<PointerClickReceiver>(event.currentRaycast.object.Get());
        if (now && now == clickReceiver.Get())
            ForEachOn<PointerClickReceiver>(*now, [&](PointerClickReceiver& r) { r.OnPointerClick(event); });
    }
    if (SceneObject* o = dragReceiver.Get(); o && event.dragging)
        ForEachOn<DragReceiver>(*o, [&](DragReceiver& r) { r.OnEndDrag(event); });
    event.dragging = false;
    UpdateHover(nullptr);
    downReceiver = nullptr;
    clickReceiver = nullptr;
    dragReceiver = nullptr;
}

void EventSystem::UpdateHover(SceneObject* now) {
    SceneObject* old = hovered.Get();
    if (old == now) return;
    // Stored before the callbacks, so a nested call compares against the new object.
    hovered = now;
    // Exit the old chain up to the first object shared with the new one, then enter the new.
    for (SceneObject* o = old; o && !IsSelfOrAncestorOf(*o, now); o = o->Parent())
        ForEachOn<PointerExitReceiver>(*o, [&](PointerExitReceiver& r) { r.OnPointerExit(event); });
    // Moving from one button to its neighbour in the same panel exits the first and enters the
    // second; the panel, an ancestor of both, gets neither event.
    for (SceneObject* o = now; o && !IsSelfOrAncestorOf(*o, old); o = o->Parent())
        ForEachOn<PointerEnterReceiver>(*o, [&](PointerEnterReceiver& r) { r.OnPointerEnter(event); });
}

}  // namespace engine::ui
