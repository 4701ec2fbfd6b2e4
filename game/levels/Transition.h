#pragma once
// A transition part: the sockets of one elimination step. The section builder numbers the steps
// it creates (0 for the first transition of the section, 1 for the second) and writes the number
// into each of the transition's sockets, which the elimination rule then counts.
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Object.h"
#include "game/race/NewAnchorTrigger.h"

class Transition : public engine::Component {
public:
    std::vector<engine::Ref<NewAnchorTrigger>> anchors;  // the step's sockets, set in the template

    /// Sets the elimination step of every listed socket (empty entries are skipped).
    void Init(int eliminationStep);

    template <class V> void Visit(V& v) { v("anchors", anchors); }
};
