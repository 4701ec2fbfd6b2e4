#pragma once
// The screen between races: the version, the number of the level about to be played and the
// best score (both current each time the player comes back, since the root controller shows
// this screen on every return to the menu), the publisher's consent and advertising banners,
// the play button and the settings popup.
//
// The scene gives the play and settings buttons; they are wired to StartGame and OpenSettings
// at set-up.
#include "Toolkit/UI/TextWrapper.h"
#include "Toolkit/UI/UIIncrementableCounter.h"
#include "engine/ui/Selectable.h"
#include "game/screens/UIMenu.h"
#include "game/screens/UISettings.h"
#include "game/screens/UIWidgetBinding.h"

class UIMainMenu : public UIMenu {
public:
    engine::Ref<TextWrapper> version;                                     // may be empty
    engine::Ref<ORV::UvelToolkit::UI::UIIncrementableCounter> level;      // may be empty
    engine::Ref<ORV::UvelToolkit::UI::UIIncrementableCounter> bestScore;  // may be empty
    bool hasCrossPromo = false;  // hide the publisher's cross-promotion before the settings open
    engine::Ref<UISettings> settings;
    engine::Ref<engine::ui::Button> playButton;
    engine::Ref<engine::ui::Button> settingsButton;  // may be empty

    UIMainMenu() = default;
    UIMainMenu(const UIMainMenu& o)
        : UIMenu(o), version(o.version), level(o.level), bestScore(o.bestScore), hasCrossPromo(o.hasCrossPromo),
          settings(o.settings), playButton(o.playButton), settingsButton(o.settingsButton) {}

    template <class V> void Visit(V& v) {
        UIMenu::Visit(v);
        v("version", version);
        v("level", level);
        v("bestScore", bestScore);
        v("hasCrossPromo", hasCrossPromo);
        v("settings", settings);
        v("playButton", playButton);
        v("settingsButton", settingsButton);
    }

    /// Shows the menu, writes the version, shows the best score and the level number (saved
    /// index + 1) at once, then asks for the consent banner and the advertising banner.
    void Show() override;
    void Hide() override { UIMenu::Hide(); }

    /// The play button: starts the race (the in-game screen follows on the core's start event).
    void StartGame();
    /// The settings button: hides the cross-promotion when asked to, then shows the settings.
    void OpenSettings();

protected:
    void OnSetup() override;

private:
    UIClickBinding playClick, settingsClick;
};
