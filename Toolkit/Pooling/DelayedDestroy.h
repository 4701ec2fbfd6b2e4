#pragma once
// Gives its object back (to its pool, or destroys it when it is not pooled) once `delay` seconds
// have passed since its first frame or since it was last handed out.
#include "Toolkit/Pooling/PooledObjectListener.h"
#include "engine/core/Component.h"

namespace ORV::UvelToolkit::Pooling {

class DelayedDestroy : public engine::Component, public PooledObjectListener {
public:
    float delay = 0.f;          // seconds
    bool unscaledTime = false;  // count real time instead of game time

    template <class V> void Visit(V& v) {
        v("delay", delay);
        v("unscaledTime", unscaledTime);
    }

    void OnRelease() override {}
    void OnReset() override { remainingDelay = delay; }

protected:
    void OnFirstFrame() override { remainingDelay = delay; }
    void OnFrame() override;

private:
    float remainingDelay = 0.f;  // seconds
};

}  // namespace ORV::UvelToolkit::Pooling
