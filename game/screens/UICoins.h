#pragma once
// The coin display: the saved coin total, counted up after each change, and the coins that fly
// from the world point where they were won to the total's icon whenever the core game credits
// coins. The total is credited by the application controller as soon as coins are won; the
// counter counts to it after its own delay while the flying coins are the picture of the same
// win.
//
// A burst flies at most maxPoppingCoins coins, spaced minPoppinCoinDT apart, or squeezed into
// maxPoppingCoinGroupDuration when there are many; the first starts exactly at the world point,
// the others scattered by up to maxPoppingCoinGroupDelta. nextPoppingCoinMinTime queues the
// coins of wins that follow each other closely behind the earlier ones. Coins come from the pool
// and the coin template returns itself at the end of its flight, so once the pool and the
// routines have warmed up a burst allocates nothing (the sounds aside: each play makes a sound
// object; and the small pulse each landing coin asks for, a call to the device).
#include <cstdint>

#include "Toolkit/Audio/SFX.h"
#include "Toolkit/UI/UIIncrementableCounter.h"
#include "Toolkit/UI/UIMoveToTarget.h"
#include "engine/core/Component.h"
#include "engine/core/EventList.h"
#include "engine/core/Routine.h"
#include "engine/core/Transform.h"
#include "engine/ui/RectTransform.h"

class AppController;
class CoreController;

class UICoins : public engine::Component {
public:
    engine::Ref<ORV::UvelToolkit::UI::UIIncrementableCounter> coinsCounter;   // the saved total
    engine::Ref<ORV::UvelToolkit::UI::UIMoveToTarget> poppingCurrencyPrefab;  // one flying coin (pooled)
    engine::Ref<engine::ui::RectTransform> currencyTargetPos;                 // where coins fly (the icon)
    engine::Ref<engine::Transform> poppingCont;                               // parent of the flying coins
    int maxPoppingCoins = 100;                 // most coins flown for one win
    float minPoppinCoinDT = 0.f;               // seconds: largest spacing of two coins
    float maxPoppingCoinGroupDuration = 0.f;   // seconds a large burst is spread over
    engine::Vector3 maxPoppingCoinGroupDelta{0.f};  // world units: scatter of the start points
    ORV::UvelToolkit::SFX collectCoinSFX;      // once per win
    ORV::UvelToolkit::SFX collectCoinDoneSFX;  // as each coin arrives
    engine::Ref<AppController> appController;  // set at set-up
    double nextPoppingCoinMinTime = 0.0;       // game time: earliest start of the next coin

    UICoins() = default;
    /// A copy keeps the scene's settings; it is set up and subscribes on its own.
    UICoins(const UICoins& o);
    ~UICoins() override;

    template <class V> void Visit(V& v) {
        v("coinsCounter", coinsCounter);
        v("poppingCurrencyPrefab", poppingCurrencyPrefab);
        v("currencyTargetPos", currencyTargetPos);
        v("poppingCont", poppingCont);
        v("maxPoppingCoins", maxPoppingCoins);
        v("minPoppinCoinDT", minPoppinCoinDT);
        v("maxPoppingCoinGroupDuration", maxPoppingCoinGroupDuration);
        v("maxPoppingCoinGroupDelta", maxPoppingCoinGroupDelta);
        v("collectCoinSFX", collectCoinSFX);
        v("collectCoinDoneSFX", collectCoinDoneSFX);
    }

    /// Stores the controller, shows the saved total at once, follows its changes, and flies
    /// coins on every win of the core game.
    void Setup(AppController* app);
    /// A burst of min(count, maxPoppingCoins) coins from `from`; the collect sound plays once
    /// (also for 0 coins).
    void OnWinCurrency(std::int32_t count, engine::Transform* from);

protected:
    void OnDestroyed() override { Unsubscribe(); }

private:
    void Refresh();
    void Unsubscribe();
    engine::Routine FlyCoin(double delay, engine::Ref<engine::Transform> from, engine::Vector3 offset);

    engine::Ref<AppController> subscribedApp;
    engine::Ref<CoreController> subscribedCore;
    engine::EventToken currenciesToken = 0, winToken = 0;
};
