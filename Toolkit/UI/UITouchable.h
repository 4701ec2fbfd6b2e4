#pragma once
// Invisible touch catchers. UITouchable draws nothing and takes every raycast over its
// rectangle. UINonDrawingGraphic draws nothing either and takes raycasts as any graphic does
// (its raycastTarget switch and its rectangle decide); it gives a widget a hit area without a
// picture.
#include "engine/ui/Graphic.h"

namespace ORV::UvelToolkit::UI {

class UITouchable : public engine::ui::TouchCatcher {
public:
    UITouchable() = default;
    UITouchable(const UITouchable&) = default;
    template <class V> void Visit(V& v) { engine::ui::TouchCatcher::Visit(v); }
    bool AcceptsRaycast(engine::Vector2) const override { return true; }
};

}  // namespace ORV::UvelToolkit::UI

class UINonDrawingGraphic : public engine::ui::Graphic {
public:
    UINonDrawingGraphic() = default;
    UINonDrawingGraphic(const UINonDrawingGraphic&) = default;
    template <class V> void Visit(V& v) { engine::ui::Graphic::Visit(v); }
    void BuildMesh(engine::ui::UiMeshBuilder&, const engine::ui::UiDrawContext&) override {}
};
