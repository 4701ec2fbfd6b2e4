#pragma once
// Put on a button or a toggle to make it click (game component, global namespace). Before its
// first frame it connects the click event of the IClickable and the value-changed event of the
// IToggleable on its own object (either, both or none) to the registered ButtonSoundsController;
// without a controller it does nothing. Destroying it disconnects it again.
#include "Toolkit/Audio/Clickable.h"
#include "engine/core/Component.h"
#include "engine/core/EventList.h"

class ButtonClickSound : public engine::Component {
public:
    ButtonClickSound() = default;
    ButtonClickSound(const ButtonClickSound& other) : engine::Component(other) {}

    template <class V> void Visit(V&) {}

protected:
    void OnFirstFrame() override;
    void OnDestroyed() override;

private:
    // The widgets subscribed to, as components so that a destroyed one reads empty.
    engine::Ref<engine::Component> clickable;
    engine::Ref<engine::Component> toggleable;
    engine::EventToken clickToken = 0;
    engine::EventToken toggleToken = 0;
};
