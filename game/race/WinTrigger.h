#pragma once
// Marks a trigger volume as the win: a racer whose collider enters it wins the race.
#include "engine/core/Component.h"

class WinTrigger : public engine::Component {
public:
    template <class V> void Visit(V&) {}
};
