#pragma once
// One playable stretch of course: the component on the root of a section template. Only what
// the level generator reads lives here so far (the difficulty class of the template); the
// section's set-up, its elimination steps, pickups and navigation mesh join this class later.
#include <cstdint>

#include "engine/core/Component.h"

class Section : public engine::Component {
public:
    std::int32_t difficulty = 0;  // compared with the difficulties drawn from a level's pools

    template <class V> void Visit(V& v) { v("difficulty", difficulty); }
};
