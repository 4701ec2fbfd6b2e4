#pragma once
// Slow motion on and off (game component, global namespace): the game's time scale goes to a
// quarter speed and back to normal.
#include "engine/core/Component.h"

class SlowmoToggler : public engine::Component {
public:
    static constexpr float SLOWMO_TIME_SCALE = 0.25f;
    static constexpr float NORMAL_TIME_SCALE = 1.f;

    SlowmoToggler() = default;
    SlowmoToggler(const SlowmoToggler& other) : engine::Component(other) {}

    template <class V> void Visit(V&) {}

    void Slowmo(bool slowmo);
};
