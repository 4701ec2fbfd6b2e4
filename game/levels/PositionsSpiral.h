#pragma once
// A spiral around the origin in the x-z plane: each index turns a little less than the one
// before (circleRatioLostPerIndex) and lies a little further out (distancePerIndex). Unbounded.
#include "game/levels/PositionsDef.h"

class PositionsSpiral : public PositionsDef {
public:
    float minDistance = 1.f;               // world units from the origin at index 0
    float circleRatioPerIndex = 0.1f;      // turns per index
    float circleRatioLostPerIndex = 0.01f; // fraction of the turn given up
    float distancePerIndex = 0.5f;         // world units outwards per index

    engine::Vector3 GetLocalPositionIndex(int index) override;
    int GetMaxCount() override { return UNBOUNDED; }

    template <class V> void Visit(V& v) {
        v("minDistance", minDistance);
        v("circleRatioPerIndex", circleRatioPerIndex);
        v("circleRatioLostPerIndex", circleRatioLostPerIndex);
        v("distancePerIndex", distancePerIndex);
    }
};
