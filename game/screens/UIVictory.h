#pragma once
// The screen of a won level: the race score counting up from 0, the level just cleared, a badge
// when the score is a new (or equalled) best, and, once the publisher's interstitial is done,
// the way out: "collect" when the score is above 0 (the score becomes coins, which fly from the
// racer to the total), "continue" when it is 0, and, when rewarded videos are on and one is
// available, the multiplier gauge whose stop asks for a rewarded video and, if it is watched,
// credits the score times the whole multiplier instead of the plain score.
//
// Coins are credited once per showing, however many taps and videos; the screen leaves once,
// collectDuration seconds of real time after the credit (so the coins are seen to fly), or at
// once on "continue". A video not watched changes nothing: the gauge stays stopped and the plain
// score can still be collected.
//
// The scene gives the collect button (inside continueCoins) and the continue button (inside
// continueNoCoins); they are wired at set-up.
#include "Toolkit/UI/UIIncrementableCounter.h"
#include "engine/core/Routine.h"
#include "engine/ui/Selectable.h"
#include "game/screens/UIMenu.h"
#include "game/screens/UIValueForGaugeMultiply.h"
#include "game/screens/UIWidgetBinding.h"

class UIVictory : public UIMenu {
public:
    engine::Ref<ORV::UvelToolkit::UI::UIIncrementableCounter> scoreCounter;  // may be empty
    engine::Ref<ORV::UvelToolkit::UI::UIIncrementableCounter> levelCounter;  // may be empty
    engine::Ref<engine::SceneObject> best;             // the best-score badge; may be empty
    engine::Ref<engine::SceneObject> continueCoins;    // holds the collect button
    engine::Ref<engine::SceneObject> continueNoCoins;  // holds the continue button (score 0)
    engine::Ref<UIValueForGaugeMultiply> currencyMultiplierGaugeButton;
    float collectDuration = 0.4f;  // seconds of real time between the credit and the leave
    bool canGetMoney = false;      // this showing may still credit coins

    UIVictory() = default;
    UIVictory(const UIVictory& o)
        : UIMenu(o), scoreCounter(o.scoreCounter), levelCounter(o.levelCounter), best(o.best),
          continueCoins(o.continueCoins), continueNoCoins(o.continueNoCoins),
          currencyMultiplierGaugeButton(o.currencyMultiplierGaugeButton), collectDuration(o.collectDuration) {}
    ~UIVictory() override { Unsubscribe(); }

    template <class V> void Visit(V& v) {
        UIMenu::Visit(v);
        v("scoreCounter", scoreCounter);
        v("levelCounter", levelCounter);
        v("best", best);
        v("continueCoins", continueCoins);
        v("continueNoCoins", continueNoCoins);
        v("currencyMultiplierGaugeButton", currencyMultiplierGaugeButton);
        v("collectDuration", collectDuration);
    }

    void Show() override;
    /// Credits the score as coins (once per showing) and leaves after collectDuration.
    void CollectAndContinue();
    /// Leaves at once.
    void Continue();

    /// The collect and continue buttons found in their holders at set-up (tools and autoplay).
    engine::ui::Button* CollectButton() const { return collectClick.Get(); }
    engine::ui::Button* ContinueButton() const { return continueClick.Get(); }

protected:
    /// Follows the gauge's stop and wires the buttons.
    void OnSetup() override;
    void OnDestroyed() override { Unsubscribe(); }

private:
    void ShowContinuesButton();
    void MultiplyCurrencies(UIValueForGaugeMultiply* gauge);
    /// The leave after collectDuration; once per showing.
    void LeaveLater();
    engine::Routine LeaveAfter(float seconds);
    void Quit();
    void Unsubscribe();

    UIClickBinding collectClick, continueClick;
    engine::Ref<UIValueForGaugeMultiply> subscribedGauge;
    engine::EventToken stopToken = 0;
    bool leaving = false;  // the leave of this showing has started
};
