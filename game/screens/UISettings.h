#pragma once
// The settings popup over the main menu: the version, the vibration and sound switches (set from
// the saved settings once, at set-up; each change is stored at once), and the privacy-settings
// button, shown only when the publisher's SDK says that privacy consent applies to the player.
// The answer may come late: only the answer to the latest showing counts, so the button stays
// hidden until the answer of this showing arrives, and stays hidden if none ever does.
//
// The scene gives the widgets: the two toggles, the privacy button's object (its button is
// wired to ShowGdpr) and the close button (wired to Hide; the back key closes the popup when
// hideOnBack is set).
#include <cstdint>

#include "Toolkit/UI/TextWrapper.h"
#include "engine/ui/Selectable.h"
#include "game/screens/UIMenu.h"
#include "game/screens/UIWidgetBinding.h"

class UISettings : public UIMenu {
public:
    engine::Ref<TextWrapper> version;                  // may be empty
    engine::Ref<engine::ui::Toggle> vibrationToggle;   // may be empty
    engine::Ref<engine::ui::Toggle> soundsToggle;      // may be empty
    engine::Ref<engine::SceneObject> gdprButton;       // holds the privacy-settings button
    engine::Ref<engine::ui::Button> closeButton;       // may be empty

    UISettings() = default;
    UISettings(const UISettings& o)
        : UIMenu(o), version(o.version), vibrationToggle(o.vibrationToggle), soundsToggle(o.soundsToggle),
          gdprButton(o.gdprButton), closeButton(o.closeButton) {}

    template <class V> void Visit(V& v) {
        UIMenu::Visit(v);
        v("version", version);
        v("vibrationToggle", vibrationToggle);
        v("soundsToggle", soundsToggle);
        v("gdprButton", gdprButton);
        v("closeButton", closeButton);
    }

    /// Shows the menu, writes the version, hides the privacy button and asks whether consent
    /// applies; the answer shows or hides the button.
    void Show() override;

    /// The vibration toggle on exactly when vibrations are enabled.
    void InitVibrate();
    /// The sound toggle on exactly when sound is enabled.
    void InitSounds();
    void ToggleVibrate(bool on);
    void ToggleAudio(bool on);
    /// The publisher's privacy-settings dialog.
    void ShowGdpr();

protected:
    /// Sets both toggles from the stored settings, then wires the widgets.
    void OnSetup() override;

private:
    UIToggleBinding vibrationChange, soundsChange;
    UIClickBinding gdprClick, closeClick;
    std::uint32_t gdprRequest = 0;  // the latest applicability request; older answers are ignored
};
