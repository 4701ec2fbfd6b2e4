#pragma once
// A canvas: the root of a user-interface tree drawn over the 3D picture (screen-space overlay).
// It scales a reference resolution to the screen, so layouts written for a 1080 x 1920 phone fit
// any screen: the scale factor blends (in log space) between fitting the width and fitting the
// height, `matchWidthOrHeight` 0 = width, 1 = height. Canvases draw in ascending `sortOrder`;
// canvases of equal order draw in the order they were enabled. A canvas below another canvas is
// laid out and drawn as part of its parent.
//
// CanvasGroup: alpha and input switches for a whole subtree. Alphas multiply down the tree;
// interactable and blocksRaycasts are and-ed; a group with ignoreParentGroups starts afresh.
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/render/Drawable.h"

namespace engine::ui {

enum class CanvasScaleMode { CONSTANT_PIXEL_SIZE, SCALE_WITH_SCREEN_SIZE };

class Canvas : public Component {
public:
    CanvasScaleMode scaleMode = CanvasScaleMode::SCALE_WITH_SCREEN_SIZE;
    Vector2 referenceResolution{1080.f, 1920.f};  // canvas units fitted to the screen
    float matchWidthOrHeight = 0.f;               // 0: fit width, 1: fit height, blends between
    float scaleFactor = 1.f;                      // pixels per unit in CONSTANT_PIXEL_SIZE
    int sortOrder = 0;                            // higher draws later (on top)

    Canvas() = default;
    Canvas(const Canvas&) = default;

    template <class V> void Visit(V& v) {
        v("scaleMode", scaleMode);
        v("referenceResolution", referenceResolution);
        v("matchWidthOrHeight", matchWidthOrHeight);
        v("scaleFactor", scaleFactor);
        v("sortOrder", sortOrder);
    }

    /// Screen pixels per canvas unit for the current screen size.
    float ScaleFactor() const;
    /// The screen in canvas units.
    Vector2 CanvasSize() const;
    /// No enabled canvas above this one.
    bool IsRootCanvas() const;
    /// Places the root canvas's transform (screen centre, scaled by ScaleFactor()) and sets its
    /// rectangle's fields to match (size delta = CanvasSize(), centred pivot).
    void ApplyPlacement();

    /// Screen size in pixels the UI lays out for. Set by the UI renderer from the device it
    /// draws to; until set (or after ClearScreenSize) the input's screen size.
    static void SetScreenSize(Vector2 pixels);
    static void ClearScreenSize();
    static Vector2 ScreenSize();

    /// Enabled canvases of every scene, in enabling order (not owned).
    static const std::vector<Canvas*>& Enabled();

protected:
    void OnEnabled() override;
    void OnDisabled() override;
};

/// Effective group state at a point of the tree.
struct GroupState {
    float alpha = 1.f;
    bool interactable = true;
    bool blocksRaycasts = true;
};

class CanvasGroup : public Component, public ColorAnimatable {
public:
    float alpha = 1.f;
    bool interactable = true;
    bool blocksRaycasts = true;
    bool ignoreParentGroups = false;

    CanvasGroup() = default;
    CanvasGroup(const CanvasGroup&) = default;

    template <class V> void Visit(V& v) {
        v("alpha", alpha);
        v("interactable", interactable);
        v("blocksRaycasts", blocksRaycasts);
        v("ignoreParentGroups", ignoreParentGroups);
    }

    /// The state below this group given the state above it.
    GroupState Apply(const GroupState& above) const;
    /// The state at `object`: every enabled group on it and its ancestors.
    static GroupState Resolve(const SceneObject& object);

    // An animator fades the group through its alpha.
    Color AnimatedColor() const override { return Color(1.f, 1.f, 1.f, alpha); }
    void SetAnimatedColor(const Color& c) override { alpha = c.a; }
};

}  // namespace engine::ui
