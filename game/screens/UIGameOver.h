#pragma once
// The screen of a lost level. Once the publisher's interstitial is done it offers one revive
// through a rewarded video, while a gauge drains over the game definition's revive time (real
// time, whatever the game's time scale), or, when no revive is offered (already used, no video
// available) or the offer has run out or been declined, the way back to the menu with the same
// level. A video watched to its end revives the player even after the offer has run out, as
// long as the race is still over; one request at a time.
//
// The scene gives the retry button (inside retryCont) and the revive and "no thanks" buttons
// (inside respawnCont); they are wired at set-up.
#include "Toolkit/UI/UIIncrementableGauge.h"
#include "engine/ui/Selectable.h"
#include "game/screens/UIMenu.h"
#include "game/screens/UIWidgetBinding.h"

class UIGameOver : public UIMenu {
public:
    engine::Ref<engine::SceneObject> retryCont;    // holds the button back to the menu
    engine::Ref<engine::SceneObject> respawnCont;  // holds the revive and "no thanks" buttons
    engine::Ref<ORV::UvelToolkit::UI::UIIncrementableGauge> respawnGauge;  // may be empty
    engine::Ref<engine::ui::Button> retryButton;
    engine::Ref<engine::ui::Button> reviveButton;
    engine::Ref<engine::ui::Button> noThanksButton;  // may be empty
    double showTime = 0.0;   // real time the revive offer appeared
    float duration = 5.f;    // seconds the offer lasts

    UIGameOver() = default;
    UIGameOver(const UIGameOver& o)
        : UIMenu(o), retryCont(o.retryCont), respawnCont(o.respawnCont), respawnGauge(o.respawnGauge),
          retryButton(o.retryButton), reviveButton(o.reviveButton), noThanksButton(o.noThanksButton) {}

    template <class V> void Visit(V& v) {
        UIMenu::Visit(v);
        v("retryCont", retryCont);
        v("respawnCont", respawnCont);
        v("respawnGauge", respawnGauge);
        v("retryButton", retryButton);
        v("reviveButton", reviveButton);
        v("noThanksButton", noThanksButton);
    }

    void Show() override;
    /// Asks for the "Revive" rewarded video; watched: the player is revived.
    void Revive();
    /// Declines the revive: the retry button instead.
    void NoThanks();
    /// Back to the menu with the same level.
    void Quit();

protected:
    void OnSetup() override;
    /// Drains the gauge while the revive is offered; ends the offer when it runs out.
    void OnFrame() override;

private:
    void ShowRespawn();
    void OfferRetry();

    UIClickBinding retryClick, reviveClick, noThanksClick;
    bool reviveAsked = false;    // a rewarded video for this showing is on its way
    bool leaving = false;        // this showing has gone back to the menu
};
