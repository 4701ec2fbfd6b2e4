#pragma once
// The focus a game controller moves between the widgets of a screen, and presses.
//
// A screen is a child of a root canvas's object (a menu, a pop-up), or the canvas itself for a
// widget placed right under it. The focusable widgets are those a finger could press: a
// Selectable that receives clicks (Button, Toggle, ...), interactable, with a raycast target
// graphic on its own object that nothing switched off (inactive, disabled, a canvas group that
// blocks no raycasts). The topmost screen is the one of the focusable widget drawn last (the
// canvas with the highest sort order, the last drawn inside it): a pop-up above a menu takes the
// focus, the menu below keeps none.
#include <vector>

#include "engine/core/Math.h"
#include "engine/core/Object.h"

namespace engine {
class Scene;
class SceneObject;
}

namespace engine::ui {

class Canvas;

struct Focusable {
    Ref<SceneObject> object;
    Vector2 centre{0.f, 0.f};    // screen pixels
};

/// The focusable widgets of the topmost screen of `scene`, in draw order, into `out` (cleared).
/// `canvases` is scratch space. Lays out the rectangles it crosses.
void CollectFocusables(const Scene* scene, std::vector<Canvas*>& canvases, std::vector<Focusable>& out);

/// The index of the widget one step from `list[from]` in the direction (stepX, stepY) (y up):
/// the nearest whose centre lies that way, where sideways distance counts twice as much as
/// distance along the step. -1 when nothing lies that way.
int FocusStep(const std::vector<Focusable>& list, int from, int stepX, int stepY);

}  // namespace engine::ui
