/*
 * Fills the menu's texts from the app controller at each Show and forwards its two buttons to the
 * race start and the settings popup.
 */
#include "game/screens/UIMainMenu.h"

#include "ORV/IPelk.h"
#include "game/core/AppController.h"

void UIMainMenu::OnSetup() {
    if (!playClick.Bind(playButton.Get(), [this] { StartGame(); }))
        WarnMissing("playButton", "the race cannot be started from this screen");
    settingsClick.Bind(settingsButton.Get(), [this] { OpenSettings(); });
}

void UIMainMenu::Show() {
    UIMenu::Show();
    if (TextWrapper* v = version.Get()) v->SetText(VersionLongName());
    AppController* app = appController.Get();
    if (auto* best = bestScore.Get()) best->Init(app ? app->GetBestScore() : 0);
    // A saved index of 7 is shown as level 8. Without an app controller the menu falls back to
    // level 1 and a best score of 0.
    if (auto* number = level.Get()) number->Init((app ? app->GetPlayerLevel() : 0) + 1);
    if (ORV::IPelk* bridge = Bridge()) {
        bridge->ShowGDPRBanner();
        bridge->ShowBanner();
    }
}

void UIMainMenu::StartGame() {
    if (AppController* app = appController.Get()) app->Go();
}

void UIMainMenu::OpenSettings() {
    if (hasCrossPromo)
        if (ORV::IPelk* bridge = Bridge()) bridge->HideCrossPromo();
    if (UISettings* s = settings.Get()) s->Show();
}
