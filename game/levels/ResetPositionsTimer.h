#pragma once
// Keeps part of a position cache fresh: every `cooldown` seconds of game time it forgets the
// cached positions from startIndexToReset on, so that they are asked of the source again at
// their next request (a cache over a random source then reshuffles its tail).
#include "engine/core/Component.h"
#include "engine/core/Object.h"

class CachedPositionsDef;

class ResetPositionsTimer : public engine::Component {
public:
    float nextUpdateTime = 0.f;  // game time, seconds
    float cooldown = 0.1f;       // seconds of game time between resets
    int startIndexToReset = 0;
    engine::Ref<CachedPositionsDef> cachedPositions;

    template <class V> void Visit(V& v) {
        v("nextUpdateTime", nextUpdateTime);
        v("cooldown", cooldown);
        v("startIndexToReset", startIndexToReset);
        v("cachedPositions", cachedPositions);
    }

protected:
    void OnFrame() override;
};
