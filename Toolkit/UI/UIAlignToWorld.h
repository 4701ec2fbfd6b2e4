#pragma once
// Elements that stay over a point of the 3D world: a fixed point (UIAlignToWorldPosition) or a
// moving object (UIAlignToWorldTarget, the bubble over a racer). Both align before their first
// frame and, with keepAligned, again every frame.
#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/core/Transform.h"
#include "engine/ui/RectTransform.h"

namespace ORV::UvelToolkit {

class UIAlignToWorldPosition : public engine::Component {
public:
    engine::Vector3 targetPosition{0.f};  // world point
    bool keepAligned = false;
    engine::Ref<engine::ui::RectTransform> rectTransform;  // its own, found before the first frame

    template <class V> void Visit(V& v) {
        v("targetPosition", targetPosition);
        v("keepAligned", keepAligned);
    }

    /// Aligns over targetPosition once.
    void AlignNow();

protected:
    void OnFirstFrame() override;
    void OnFrame() override {
        if (keepAligned) AlignNow();
    }
};

class UIAlignToWorldTarget : public engine::Component {
public:
    engine::Ref<engine::Transform> target;  // may be empty: nothing moves
    bool keepAligned = false;
    engine::Ref<engine::ui::RectTransform> rectTransform;  // its own, found before the first frame

    template <class V> void Visit(V& v) {
        v("target", target);
        v("keepAligned", keepAligned);
    }

protected:
    void OnFirstFrame() override;
    void OnFrame() override;
};

}  // namespace ORV::UvelToolkit
