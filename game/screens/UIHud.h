#pragma once
// The always-present HUD: the coin display.
#include "engine/core/Component.h"
#include "game/screens/UICoins.h"

class UIHud : public engine::Component {
public:
    engine::Ref<UICoins> uiCoins;

    template <class V> void Visit(V& v) { v("uiCoins", uiCoins); }

    /// Sets up the coin display with `app`.
    void Setup(AppController* app) {
        if (UICoins* coins = uiCoins.Get()) coins->Setup(app);
    }
};
