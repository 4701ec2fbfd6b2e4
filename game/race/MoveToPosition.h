#pragma once
// Slides its object straight to a point at a fixed speed, stopping exactly on it (carries the
// winner into the win socket). Runs every frame for as long as it exists.
#include "engine/core/Component.h"
#include "engine/core/Math.h"

class MoveToPosition : public engine::Component {
public:
    engine::Vector3 targetPosition{0.f};  // world
    float speed = 10.f;                   // world units per second

    template <class V> void Visit(V& v) {
        v("targetPosition", targetPosition);
        v("speed", speed);
    }

protected:
    void OnFrame() override;
};
