#include "game/screens/UICoins.h"

#include <algorithm>

#include "Toolkit/Pooling/PoolsManager.h"
#include "Toolkit/RandomGenerator.h"
#include "Toolkit/UI/UIUtils.h"
#include "Toolkit/Vibration/VibrationManager.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Time.h"
#include "game/core/AppController.h"
#include "game/core/CoreController.h"

using ORV::UvelToolkit::RandomGenerator;
using ORV::UvelToolkit::UIUtils;
using ORV::UvelToolkit::Pooling::PoolsManager;
using ORV::UvelToolkit::UI::UIMoveToTarget;

namespace {

float Uniform(float a, float b) { return a + (b - a) * static_cast<float>(RandomGenerator::Global().NextUnit()); }

/// A subscription to a coin's onMoveDone that goes with the routine that made it: stopping the
/// routine (the display destroyed, the coin released early) unsubscribes.
struct ArrivalWatch {
    engine::Ref<UIMoveToTarget> coin;
    engine::EventToken token = 0;
    ~ArrivalWatch() {
        if (UIMoveToTarget* c = coin.Get()) c->onMoveDone.Unsubscribe(token);
    }
};

}  // namespace

UICoins::UICoins(const UICoins& o)
    : engine::Component(o), coinsCounter(o.coinsCounter), poppingCurrencyPrefab(o.poppingCurrencyPrefab),
      currencyTargetPos(o.currencyTargetPos), poppingCont(o.poppingCont), maxPoppingCoins(o.maxPoppingCoins),
      minPoppinCoinDT(o.minPoppinCoinDT), maxPoppingCoinGroupDuration(o.maxPoppingCoinGroupDuration),
      maxPoppingCoinGroupDelta(o.maxPoppingCoinGroupDelta), collectCoinSFX(o.collectCoinSFX),
      collectCoinDoneSFX(o.collectCoinDoneSFX) {}

UICoins::~UICoins() { Unsubscribe(); }

void UICoins::Setup(AppController* app) {
    Unsubscribe();
    appController = app;
    if (!app) return;
    if (auto* counter = coinsCounter.Get()) {
        counter->SetTargetValue(app->GetCurrencies());
        counter->Init(app->GetCurrencies());
    }
    subscribedApp = app;
    currenciesToken = app->onCurrenciesChanged.Subscribe([this] { Refresh(); });
    if (CoreController* core = app->coreGame.Get()) {
        subscribedCore = core;
        winToken = core->currenciesController.onWinCurrencies.Subscribe(
            [this](std::int32_t count, engine::Transform* from) { OnWinCurrency(count, from); });
    }
}

void UICoins::Unsubscribe() {
    if (AppController* app = subscribedApp.Get()) app->onCurrenciesChanged.Unsubscribe(currenciesToken);
    if (CoreController* core = subscribedCore.Get()) core->currenciesController.onWinCurrencies.Unsubscribe(winToken);
    subscribedApp = nullptr;
    subscribedCore = nullptr;
}

void UICoins::Refresh() {
    AppController* app = appController.Get();
    if (auto* counter = coinsCounter.Get(); counter && app) counter->SetTargetValue(app->GetCurrencies());
}

void UICoins::OnWinCurrency(std::int32_t count, engine::Transform* from) {
    const int n = std::min<int>(count, maxPoppingCoins);
    float dt = minPoppinCoinDT;
    if (n > 1) dt = std::clamp(maxPoppingCoinGroupDuration / static_cast<float>(n), 0.f, minPoppinCoinDT);
    engine::Vector3 offset(0.f);
    const engine::Ref<engine::Transform> origin(from);
    for (int i = 0; i < n; ++i) {
        const double now = engine::Time::GameTime();
        const double delay = nextPoppingCoinMinTime > now ? nextPoppingCoinMinTime - now : 0.0;
        StartRoutine(FlyCoin(delay, origin, offset));
        const engine::Vector3& d = maxPoppingCoinGroupDelta;
        offset = engine::Vector3(Uniform(-d.x, d.x), Uniform(-d.y, d.y), d.z);
        nextPoppingCoinMinTime = now + delay + dt;
    }
    collectCoinSFX.Play(&GetTransform());
}

engine::Routine UICoins::FlyCoin(double delay, engine::Ref<engine::Transform> from, engine::Vector3 offset) {
    // Where the coins were won, taken now: the racer walks on while they wait their turn.
    const engine::Vector3 start = from ? from->Position() : engine::Vector3(0.f);
    co_await engine::WaitSeconds(delay);
    // Born inactive, so its move starts only once it is placed and aimed.
    UIMoveToTarget* coin = PoolsManager::InstantiatePrefab(poppingCurrencyPrefab, poppingCont.Get(),
                                                           engine::Vector3(0.f), engine::Quaternion(1.f, 0.f, 0.f, 0.f),
                                                           false);
    if (!coin) co_return;
    // A little randomness in how each coin arrives.
    if (!coin->xCurve.keys.empty()) coin->xCurve.keys.back().inTangent = Uniform(0.f, 5.f);
    UIUtils::AlignToWorldPosition(start + offset, engine::ui::RectTransform::Of(coin->GetSceneObject()));
    coin->target = currencyTargetPos;
    bool arrived = false;
    ArrivalWatch watch{coin, coin->onMoveDone.Subscribe([this, &arrived] {
        if (arrived) return;  // several moves of one coin: one sound
        arrived = true;
        collectCoinDoneSFX.Play(&GetTransform());
        // Felt as well as heard; coins landing closer than the pulse window make one pulse.
        using ORV::UvelToolkit::Vibration::VibrationManager;
        VibrationManager::Vibrate(VibrationManager::VibrationType::SMALL);
    })};
    coin->GetSceneObject().SetActive(true);
    coin->StartMove();
    // Until the coin arrives, or is taken away (released, destroyed) before it does.
    while (!arrived && watch.coin && watch.coin->GetSceneObject().IsActiveInScene()) co_await engine::NextFrame();
}
