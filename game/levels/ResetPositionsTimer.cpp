/*
 * Clears a position cache from a start index onwards once per cooldown.
 */
#include "game/levels/ResetPositionsTimer.h"

#include "engine/core/Time.h"
#include "game/levels/CachedPositionsDef.h"

void ResetPositionsTimer::OnFrame() {
    const float now = static_cast<float>(engine::Time::GameTime());
    if (nextUpdateTime >= now) return;
    // Counted from now, so a long frame leads to one reset, not several in a row.
    nextUpdateTime = now + cooldown;
    if (CachedPositionsDef* cache = cachedPositions.Get()) cache->ResetCache(startIndexToReset);
}
