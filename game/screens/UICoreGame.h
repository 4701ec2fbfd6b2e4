#pragma once
// The in-game screen. The root controller shows it when a race starts and after a revive, and
// clears initRopeCountUp when the game returns to the menu so that each new level's racer is
// subscribed to once. The screen's widgets (level, score, section bar, quit popup, pick-up
// bubbles) are built on top of this.
#include "game/screens/UIMenu.h"

class UICoreGame : public UIMenu {
public:
    bool initRopeCountUp = false;  // the current player's pick-up event is subscribed to

    UICoreGame() = default;
    UICoreGame(const UICoreGame& o) : UIMenu(o) {}

    template <class V> void Visit(V& v) { UIMenu::Visit(v); }
};
