#pragma once
// A cache over another generator: positions are asked of the source once, in index order, and
// kept (the cache is stored with the template, so random sources give the same layout on every
// run). Its count is what the cache holds, which lets an unbounded source feed a scatter
// spawner with a fixed number of positions (see PositionsForceCount).
#include <vector>

#include "engine/core/Object.h"
#include "game/levels/PositionsDef.h"

class CachedPositionsDef : public PositionsDef {
public:
    engine::Ref<PositionsDef> sourcePositions;
    std::vector<engine::Vector3> positions;  // the cache

    /// The cached position of `index`; a missing one first fills the cache from its end up to
    /// `index`, in order. Without a source (or for a negative index) the origin, with an error,
    /// and the cache is left as it was.
    engine::Vector3 GetLocalPositionIndex(int index) override;
    /// The cache's length (0 until something is requested).
    int GetMaxCount() override { return static_cast<int>(positions.size()); }

    /// Forgets every position from `startIndex` on; nothing when the cache holds fewer than
    /// `startIndex` positions. A negative index is refused with an error.
    void ResetCache(int startIndex);
    void ResetAllCache() { ResetCache(0); }

    template <class V> void Visit(V& v) {
        v("sourcePositions", sourcePositions);
        v("positions", positions);
    }

private:
    bool busy = false;  // guards against a chain of sources that loops back here
};
