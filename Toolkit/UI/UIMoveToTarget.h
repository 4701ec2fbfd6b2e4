#pragma once
// Flies a user-interface element to a target element along two curves (progress along x and
// along y as functions of normalised time), on game time and frame time. Flying coins are made
// of it: they come from the pool, fly to the coin total and go back to the pool at the end.
//
// A move starts each time the component is enabled, before the first frame when autoStart is
// set, and on each StartMove(); every start runs its own routine, and all of them stop when the
// object is deactivated (which releasing it to its pool does). One move: wait for the end of the
// frame, wait initialDelay seconds, then step at the end of every frame from the element's
// anchored position by the curves' share of (target's local position - start), raise onMoveDone,
// and, with destroyOnEnd, go back to the pool. The element and the target must be laid out in
// the same space (same parent, centred anchors) for the move to land on the target.
#include "Toolkit/Pooling/PooledObjectListener.h"
#include "engine/assets/AnimationCurve.h"
#include "engine/core/Component.h"
#include "engine/core/EventList.h"
#include "engine/core/Routine.h"
#include "engine/ui/RectTransform.h"

namespace ORV::UvelToolkit::UI {

class UIMoveToTarget : public engine::Component, public PooledObjectListener {
public:
    engine::Ref<engine::ui::RectTransform> rectTransform;  // the element moved; its own when not set
    engine::Ref<engine::ui::RectTransform> target;
    float initialDelay = 0.f;  // seconds of game time
    float animDuration = 0.f;  // seconds of game time
    engine::AnimationCurve xCurve;
    engine::AnimationCurve yCurve;
    bool autoStart = true;
    bool destroyOnEnd = false;  // back to the pool at the end
    engine::EventList<> onMoveDone;

    UIMoveToTarget() = default;
    /// Subscriptions belong to the original.
    UIMoveToTarget(const UIMoveToTarget& o)
        : engine::Component(o), rectTransform(o.rectTransform), target(o.target), initialDelay(o.initialDelay),
          animDuration(o.animDuration), xCurve(o.xCurve), yCurve(o.yCurve), autoStart(o.autoStart),
          destroyOnEnd(o.destroyOnEnd) {}

    template <class V> void Visit(V& v) {
        v("rectTransform", rectTransform);
        v("target", target);
        v("initialDelay", initialDelay);
        v("animDuration", animDuration);
        v("xCurve", xCurve);
        v("yCurve", yCurve);
        v("autoStart", autoStart);
        v("destroyOnEnd", destroyOnEnd);
    }

    void StartMove();

    // The pool's hooks: a move is started by enabling, so there is nothing to redo here.
    void OnRelease() override {}
    void OnReset() override {}

protected:
    void OnEnabled() override { StartMove(); }
    void OnFirstFrame() override;

private:
    engine::ui::RectTransform* Element();
    engine::Routine Move();
};

}  // namespace ORV::UvelToolkit::UI
