/*
 * Sets the screens up once, at creation, and from then on turns each controller event into one
 * screen switch. OnCreate sets up the screens it finds before it subscribes, so they are wired
 * before an event can switch to them. The controllers subscribed to are remembered beside their
 * tokens until Unsubscribe, which runs at destruction.
 */
#include "game/screens/UIRootController.h"

#include <vector>

#include "Toolkit/UI/UIMenusController.h"
#include "game/core/AppController.h"
#include "game/core/CoreController.h"

void UIRootController::OnCreate() {
    std::vector<UIMenu*> screens;
    FindAllInDescendants(screens, true);
    for (UIMenu* screen : screens) screen->Setup(appController.Get());
    if (UIHud* h = hud.Get()) h->Setup(appController.Get());

    AppController* app = appController.Get();
    // Without an application controller the screens have still had their set-up, with null, but
    // nothing is subscribed.
    if (!app) return;
    // Kept apart from the public slot, so that the tokens go back to the controller that issued
    // them even if the slot is changed later.
    subscribedApp = app;
    exitedToken = app->onGameExited.Subscribe([this] { OnGameExited(); });
    if (CoreController* core = app->coreGame.Get()) {
        subscribedCore = core;
        startedToken = core->onGameStarted.Subscribe([this] { OnCoreGameStarted(); });
        overToken = core->onGameOver.Subscribe([this] { OnGameOver(); });
    }
    clearedToken = app->onLevelCleared.Subscribe([this] { OnGameWon(); });
    if (CoreController* core = subscribedCore.Get()) reviveToken = core->onRevive.Subscribe([this] { OnRevive(); });
}

// A controller destroyed first reads as null and is skipped. Clearing both references makes a
// second call do nothing.
void UIRootController::Unsubscribe() {
    if (AppController* app = subscribedApp.Get()) {
        app->onGameExited.Unsubscribe(exitedToken);
        app->onLevelCleared.Unsubscribe(clearedToken);
    }
    if (CoreController* core = subscribedCore.Get()) {
        core->onGameStarted.Unsubscribe(startedToken);
        core->onGameOver.Unsubscribe(overToken);
        core->onRevive.Unsubscribe(reviveToken);
    }
    subscribedApp = nullptr;
    subscribedCore = nullptr;
}

void UIRootController::OnFirstFrame() {
    if (UIMenu* menu = mainMenu.Get()) menu->Show();
}

void UIRootController::ShowOnly(UIMenu* screen) {
    if (screen) screen->Show();
    if (auto* menus = Find<ORV::UvelToolkit::UI::UIMenusController>()) menus->HideAllExcept(screen);
}

void UIRootController::OnGameExited() {
    if (UICoreGame* game = coreGame.Get()) game->initRopeCountUp = false;
    ShowOnly(mainMenu.Get());
}

void UIRootController::OnCoreGameStarted() { ShowOnly(coreGame.Get()); }
void UIRootController::OnGameOver() { ShowOnly(gameOver.Get()); }
void UIRootController::OnGameWon() { ShowOnly(victory.Get()); }
void UIRootController::OnRevive() { ShowOnly(coreGame.Get()); }
