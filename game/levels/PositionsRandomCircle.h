#pragma once
// Random directions around the origin in the x-z plane, at a distance that grows by
// distanceGain per index and wraps around within minMaxDistance. Every call draws a new angle
// from PositionsDef::GlobalRandom(), so positions are not reproducible from a level seed.
// Unbounded.
#include "game/levels/PositionsDef.h"

class PositionsRandomCircle : public PositionsDef {
public:
    engine::Vector2 minMaxDistance{0.f, 0.f};  // x: distance at index 0; y: span the growth wraps at
    float distanceGain = 0.1f;                 // world units per index

    /// Distance minMaxDistance.x + (distanceGain x index) mod minMaxDistance.y; a span of 0
    /// means no growth (rather than an undefined remainder).
    engine::Vector3 GetLocalPositionIndex(int index) override;
    int GetMaxCount() override { return UNBOUNDED; }

    template <class V> void Visit(V& v) {
        v("minMaxDistance", minMaxDistance);
        v("distanceGain", distanceGain);
    }
};
