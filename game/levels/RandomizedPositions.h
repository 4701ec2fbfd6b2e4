#pragma once
// Jitter over another generator: its positions, each moved by a random point of the unit sphere
// scaled per axis by maxRandomOffset. Every call draws anew from PositionsDef::GlobalRandom().
#include "engine/core/Object.h"
#include "game/levels/PositionsDef.h"

class RandomizedPositions : public PositionsDef {
public:
    engine::Ref<PositionsDef> source;
    engine::Vector3 maxRandomOffset{0.f};  // world units per axis

    /// The source's position plus the jitter; the origin plus the jitter, with an error, when
    /// the source is missing or leads back to this generator.
    engine::Vector3 GetLocalPositionIndex(int index) override;
    /// The source's count; 0 without a source.
    int GetMaxCount() override;

    template <class V> void Visit(V& v) {
        v("source", source);
        v("maxRandomOffset", maxRandomOffset);
    }

private:
    bool busy = false;  // guards against a chain of sources that loops back here
};
