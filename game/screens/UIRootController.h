#pragma once
// Ties the menus to the game, from the root object of the user interface (beside its
// UIMenusController): hands the application controller to every screen, sets up the HUD's coin
// display, and switches screens on the application and core controllers' events. Each switch
// shows its screen first and then hides every other menu, so the new screen is on the stack
// before the others leave it.
//
//   application onGameExited   -> main menu (the in-game screen's pick-up subscription is cleared)
//   core onGameStarted         -> in-game screen
//   core onGameOver            -> game-over screen
//   application onLevelCleared -> victory screen (after the win is saved, so it reads it)
//   core onRevive              -> in-game screen
//
// An empty screen slot is skipped when showing; every menu is then hidden.
#include "engine/core/Component.h"
#include "engine/core/EventList.h"
#include "game/screens/UICoreGame.h"
#include "game/screens/UIGameOver.h"
#include "game/screens/UIHud.h"
#include "game/screens/UIMainMenu.h"
#include "game/screens/UIVictory.h"

class AppController;
class CoreController;

class UIRootController : public engine::Component {
public:
    engine::Ref<AppController> appController;
    engine::Ref<UIMainMenu> mainMenu;
    engine::Ref<UICoreGame> coreGame;
    engine::Ref<UIGameOver> gameOver;
    engine::Ref<UIVictory> victory;
    engine::Ref<UIHud> hud;

    UIRootController() = default;
    /// A copy keeps the scene's slots; it subscribes at its own creation.
    UIRootController(const UIRootController& o)
        : engine::Component(o), appController(o.appController), mainMenu(o.mainMenu), coreGame(o.coreGame),
          gameOver(o.gameOver), victory(o.victory), hud(o.hud) {}

    template <class V> void Visit(V& v) {
        v("appController", appController);
        v("mainMenu", mainMenu);
        v("coreGame", coreGame);
        v("gameOver", gameOver);
        v("victory", victory);
        v("hud", hud);
    }

    void OnGameExited();
    void OnCoreGameStarted();
    void OnGameOver();
    void OnGameWon();

protected:
    /// Sets up every screen and the HUD, then subscribes to the controllers' events.
    void OnCreate() override;
    /// Shows the main menu (the others stay as they are).
    void OnFirstFrame() override;
    void OnDestroyed() override { Unsubscribe(); }

private:
    void OnRevive();
    void ShowOnly(UIMenu* screen);
    void Unsubscribe();

    engine::Ref<AppController> subscribedApp;
    engine::Ref<CoreController> subscribedCore;
    engine::EventToken exitedToken = 0, clearedToken = 0, startedToken = 0, overToken = 0, reviveToken = 0;
};
