#pragma once
// Turns its object towards a fixed orientation at a fixed angular speed, stopping exactly on it
// (turns the winner to face world back). Runs every frame for as long as it exists.
#include "engine/core/Component.h"
#include "engine/core/Math.h"

class RotationTowards : public engine::Component {
public:
    engine::Quaternion targetRotation{1.f, 0.f, 0.f, 0.f};  // world
    float speedRotation = 10.f;                             // degrees per second

    /// `from` turned towards `to` by at most `maxDegrees`, the shorter way; `to` itself once
    /// it is within reach.
    static engine::Quaternion RotateTowards(const engine::Quaternion& from, const engine::Quaternion& to, float maxDegrees);

    template <class V> void Visit(V& v) {
        v("targetRotation", targetRotation);
        v("speedRotation", speedRotation);
    }

protected:
    void OnFrame() override;
};
