#pragma once
// The one click sound of the whole UI (game component, global namespace). Buttons and toggles
// that carry a ButtonClickSound find it and play its sound on every click.
#include "Toolkit/Audio/SFX.h"
#include "Toolkit/UniqueInstance.h"

class ButtonSoundsController : public ORV::UvelToolkit::UniqueInstance<ButtonSoundsController> {
public:
    ORV::UvelToolkit::SFX clickSound;  // set in the scene

    ButtonSoundsController() = default;
    ButtonSoundsController(const ButtonSoundsController& other) : UniqueInstance(other), clickSound(other.clickSound) {}

    template <class V> void Visit(V& v) { v("clickSound", clickSound); }

    /// Plays the click sound under this object.
    void OnButtonClick();
};
