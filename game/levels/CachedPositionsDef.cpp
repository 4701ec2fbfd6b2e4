/*
 * Serves positions by index from a stored list, extending it from the source on demand; a reset
 * cuts the list's tail, so later requests ask the source again.
 */
#include "game/levels/CachedPositionsDef.h"

#include "engine/core/Log.h"

engine::Vector3 CachedPositionsDef::GetLocalPositionIndex(int index) {
    if (index < 0) {
        engine::Log::Error("CachedPositionsDef on {} has no position {}", Name(), index);
        return engine::Vector3(0.f);
    }
    const size_t wanted = static_cast<size_t>(index);
    if (wanted < positions.size()) return positions[wanted];

    PositionsDef* from = sourcePositions.Get();
    if (!from || busy) {
        engine::Log::Error("CachedPositionsDef on {} {}", Name(),
                           from ? "has a source that leads back to itself" : "has no source to fill its cache from");
        return engine::Vector3(0.f);
    }
    // A chain of sources that leads back here meets this flag and gets the origin instead of
    // recursing without end.
    busy = true;
    // With 2 positions held and index 4 wanted, indices 2, 3 and 4 are fetched.
    for (size_t i = positions.size(); i <= wanted; ++i) positions.push_back(from->GetLocalPositionIndex(static_cast<int>(i)));
    busy = false;
    return positions[wanted];
}

void CachedPositionsDef::ResetCache(int startIndex) {
    if (startIndex < 0) {
        engine::Log::Error("CachedPositionsDef on {} cannot reset from index {}", Name(), startIndex);
        return;
    }
    // Without the test, resize would lengthen a shorter list with filler positions.
    if (positions.size() >= static_cast<size_t>(startIndex)) positions.resize(static_cast<size_t>(startIndex));
}
