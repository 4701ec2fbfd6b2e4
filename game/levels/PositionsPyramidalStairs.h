#pragma once
// Positions on a stepped pyramid behind the origin: a crowd on a stand, rising towards the
// origin row by row. The list is computed at authoring time (Compute) and stored with the
// template. Positions may repeat: the same spot can be reached from several starting points,
// and the list keeps every one in the order it was reached.
#include <vector>

#include "game/levels/PositionsDef.h"

class PositionsPyramidalStairs : public PositionsDef {
public:
    int maxZBack = 10;                       // rows behind the origin
    std::vector<engine::Vector3> positions;  // stored with the template
    float xSpacing = 0.3f;                   // world units sideways per step
    float ySpacing = 1.f;                    // world units up per step
    float zSpacing = 0.4f;                   // world units back per row

    /// The stored position; an index outside the list gives the origin with an error.
    engine::Vector3 GetLocalPositionIndex(int index) override;
    int GetMaxCount() override { return static_cast<int>(positions.size()); }

    /// Rebuilds `positions`: the origin, then for each of the maxZBack rows behind it the row's
    /// centre followed by its climb to the top (see the .cpp for the walk).
    void Compute();

    template <class V> void Visit(V& v) {
        v("maxZBack", maxZBack);
        v("positions", positions);
        v("xSpacing", xSpacing);
        v("ySpacing", ySpacing);
        v("zSpacing", zSpacing);
    }

private:
    void FillToTop(engine::Vector3 q);
    void FillSides(engine::Vector3 q);
};
