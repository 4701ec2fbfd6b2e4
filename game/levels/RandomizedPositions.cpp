/*
 * Forwards position and count requests to a source generator and offsets each position at random;
 * a flag raised around the forwarded call stops a loop of sources from recursing forever.
 */
#include "game/levels/RandomizedPositions.h"

#include "engine/core/Log.h"

engine::Vector3 RandomizedPositions::GetLocalPositionIndex(int index) {
    engine::Vector3 base(0.f);
    PositionsDef* from = source.Get();
    if (busy) {
        // Reached again through its own source: the outer call jitters the origin once.
        engine::Log::Error("RandomizedPositions on {} has a source that leads back to itself", Name());
        return base;
    }
    if (!from) {
        engine::Log::Error("RandomizedPositions on {} has no source", Name());
    } else {
        busy = true;
        base = from->GetLocalPositionIndex(index);
        busy = false;
    }
    const engine::Vector3 u = RandomInsideUnitSphere();
    // The product is per axis, so a maxRandomOffset of (1, 0, 1) leaves y unmoved.
    return base + u * maxRandomOffset;
}

int RandomizedPositions::GetMaxCount() {
    PositionsDef* from = source.Get();
    // A looping source counts as 0 positions here, without the error the position lookup logs.
    if (!from || busy) return 0;
    busy = true;
    const int count = from->GetMaxCount();
    busy = false;
    return count;
}
