#pragma once
// A scatter spawner: at section set-up it creates one decoration, drawn by weight from its pool
// of templates, at every position of its position generator. The decorations are children of
// the spawner, face its backward direction and live as long as the section does.
#include <vector>

#include "Toolkit/RandomGenerator.h"
#include "Toolkit/RandomPoolUtils.h"
#include "engine/core/Object.h"
#include "engine/core/Transform.h"
#include "game/core/CoreBehaviour.h"
#include "game/levels/PositionsDef.h"

class SpawnAtPosition : public CoreBehaviour {
public:
    /// A weighted template, named by its root's transform.
    struct TreePoolElem : ORV::UvelToolkit::RandomPoolElement<engine::Ref<engine::Transform>> {};

    std::vector<TreePoolElem> prefabsPool;  // set in the template
    engine::Ref<PositionsDef> positions;    // set in the template

    /// For each index 0 .. n - 1 of the generator (n = its count; nothing when n < 1, unbounded
    /// generators included): one weighted draw from `random`, then a copy of the drawn template
    /// under this object at the spawner's world placement of that position. Exactly n range
    /// draws, in index order, whatever the pool holds; a draw that yields no template (empty
    /// pool, weights all 0) creates nothing there and is reported once per call. A generator
    /// with more than PositionsDef::MAX_SPAWN_POSITIONS positions is refused whole (an error, no
    /// draw).
    void Spawn(ORV::UvelToolkit::RandomGenerator& random);

    template <class V> void Visit(V& v) {
        v("prefabsPool", prefabsPool);
        v("positions", positions);
    }
};
