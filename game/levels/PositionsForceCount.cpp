/*
 * Refills a position cache after an edit: reset first, then request the indices in ascending
 * order.
 */
#include "game/levels/PositionsForceCount.h"

#include "engine/core/Log.h"
#include "game/levels/CachedPositionsDef.h"

void PositionsForceCount::OnEdited() {
    CachedPositionsDef* cache = source.Get();
    if (!cache) {
        engine::Log::Error("PositionsForceCount on {} has no cache to fill", Name());
        return;
    }
    cache->ResetAllCache();
    // The returned positions are dropped; the requests themselves fill the cache.
    for (int i = 0; i < forceCount; ++i) cache->GetLocalPositionIndex(i);
}
