#pragma once
// Authoring companion of a CachedPositionsDef: whenever it is edited it empties its source's
// cache and asks for indices 0 .. forceCount - 1, so that the cache stored with the template
// holds exactly forceCount positions (and a scatter spawner over it creates that many).
#include "engine/core/Component.h"
#include "engine/core/Object.h"

class CachedPositionsDef;

class PositionsForceCount : public engine::Component {
public:
    int forceCount = 10;
    engine::Ref<CachedPositionsDef> source;

    /// What the authoring tools call after an edit. Without a source it logs an error.
    void OnEdited();

    template <class V> void Visit(V& v) {
        v("forceCount", forceCount);
        v("source", source);
    }
};
