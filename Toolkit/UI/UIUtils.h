#pragma once
// User-interface helpers over the 3D world: placing an element over a world point, and telling
// whether a touch lands on the user interface rather than on the course.
#include "engine/core/Math.h"
#include "engine/core/Transform.h"
#include "engine/ui/RectTransform.h"

namespace ORV::UvelToolkit {

class UIUtils {
public:
    /// Places `uiObjectToAlign` over the world point `targetWorldPosition` as the main camera
    /// sees it: its local position becomes the point's place in the nearest canvas, measured
    /// from the element's parent (both axes in units of the canvas's x scale: canvases scale
    /// uniformly). A point behind the camera, or no main camera, leaves the element in place.
    static void AlignToWorldPosition(engine::Vector3 targetWorldPosition, engine::ui::RectTransform* uiObjectToAlign);
    /// AlignToWorldPosition at the world object's position.
    static void AlignToWorldObject(const engine::Transform* worldObject, engine::ui::RectTransform* uiObjectToAlign);

    /// Whether a touch at `inputPos` (screen pixels) lands on the user interface: a full raycast
    /// through the current event system, true at the first hit, in the order returned, whose
    /// object carries a button or a UIInputBlocker, whatever lies above it. Plain pictures and
    /// labels do not block. The player's input asks this every frame a finger is down; it
    /// allocates nothing once its hit buffer has grown.
    static bool IsInputBlocked(engine::Vector2 inputPos);
};

}  // namespace ORV::UvelToolkit
