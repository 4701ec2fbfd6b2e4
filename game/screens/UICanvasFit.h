#pragma once
// Keeps the whole reference layout of the canvas on its object on screen, whatever the shape of
// the screen: narrower than the reference (a tall phone), the canvas fits the width and the
// layout gains height; wider (a desktop window, a tablet on its side), it fits the height and
// gains width. A fixed blend of the two pushed the top and bottom of the portrait screens off a
// landscape window (the victory banner was cut in half at 900 x 700) and their sides off a tall
// phone. Anchored widgets still go to the screen's edges and corners.
#include "engine/core/Component.h"
#include "engine/core/Object.h"
#include "engine/ui/Canvas.h"

class UICanvasFit : public engine::Component {
public:
    UICanvasFit() = default;
    UICanvasFit(const UICanvasFit& o) : engine::Component(o) {}

    template <class V> void Visit(V&) {}

    /// Sets the canvas's match to the current screen (also done every frame, so a resized
    /// window is followed at its next frame).
    void Fit();

protected:
    void OnEnabled() override { Fit(); }
    void OnFrame() override { Fit(); }

private:
    engine::Ref<engine::ui::Canvas> canvas;
};
