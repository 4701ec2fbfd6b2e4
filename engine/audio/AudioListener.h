#pragma once
// The ear of the scene and the master switch of all sound: while at least one listener is
// enabled on an active object, sound is heard; with none, everything is silent (sources still
// play and keep time). Disabling the listener is how the game mutes itself.
#include "engine/core/Component.h"

namespace engine {

class AudioListener : public Component {
public:
    AudioListener() = default;
    AudioListener(const AudioListener& other) : Component(other) {}

    template <class V> void Visit(V&) {}

protected:
    void OnEnabled() override;
    void OnDisabled() override;
};

}  // namespace engine
