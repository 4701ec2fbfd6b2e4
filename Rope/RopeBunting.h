#pragma once
// Little flags along a MyRope, for bunting strung between two posts. At creation one copy of
// `flagPrefab` is made under this object for every `nodesPerFlag`-th node of the rope (its two
// held ends left bare), tinted in turn with `colors`; each frame every flag is put on its node,
// so the flags ride the rope as it swings and settles.
//
// A flag is typically a short hanging Rope drawn by a VerletRopeRenderer, whose first node is
// held at the flag's own transform: it then hangs from the garland and sways with it. The copies
// are made once; nothing is allocated per frame.
#include <vector>

#include "Rope/MyRope.h"
#include "engine/core/SceneObject.h"

namespace Rope {

class RopeBunting : public engine::Component {
public:
    engine::Ref<MyRope> rope;                    // the garland the flags hang from
    engine::Ref<engine::SceneObject> flagPrefab;  // copied once per flag
    int nodesPerFlag = 3;                        // a flag on every nodesPerFlag-th node [Limit: >= 1]
    std::vector<engine::Color> colors;           // tints of the flags' renderers, in turn; empty: untinted

    RopeBunting() = default;
    /// A copy keeps the settings; it makes its own flags at its creation.
    RopeBunting(const RopeBunting& o)
        : engine::Component(o), rope(o.rope), flagPrefab(o.flagPrefab), nodesPerFlag(o.nodesPerFlag), colors(o.colors) {}

    template <class V> void Visit(V& v) {
        v("rope", rope);
        v("flagPrefab", flagPrefab);
        v("nodesPerFlag", nodesPerFlag);
        v("colors", colors);
    }

    int FlagCount() const { return static_cast<int>(flags.size()); }
    /// The flag object hanging from the `i`-th flag's node (null once destroyed).
    engine::SceneObject* Flag(int i) const { return flags[static_cast<size_t>(i)].object.Get(); }
    int FlagNode(int i) const { return flags[static_cast<size_t>(i)].node; }

protected:
    void OnCreate() override;
    void OnFrame() override;

private:
    struct Hung {
        engine::Ref<engine::SceneObject> object;
        int node = 0;
    };
    std::vector<Hung> flags;
};

}  // namespace Rope
