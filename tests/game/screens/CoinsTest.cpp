// The HUD's coin display: the saved total shown and followed, coin bursts sized and spaced,
// coins flown from the world point to the total through the pool, and the sounds of a win.
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "../../engine/audio/AudioTestKit.h"
#include "ScreensFixture.h"
#include "Toolkit/Pooling/PooledObject.h"
#include "Toolkit/UI/UIIncrementableCounter.h"
#include "Toolkit/UI/UIMoveToTarget.h"
#include "engine/core/Time.h"
#include "engine/render/Camera.h"
#include "game/screens/UIHud.h"

namespace screenstest {
namespace {

using ORV::UvelToolkit::Pooling::PooledObject;
using ORV::UvelToolkit::UI::UIIncrementableCounter;
using ORV::UvelToolkit::UI::UIMoveToTarget;

class Coins : public ScreensTest {
protected:
    void SetUp() override {
        ScreensTest::SetUp();
        engine::SceneObject* eye = scene->CreateObject("Camera");
        eye->AddComponent<engine::Camera>()->SetPixelSize(540, 960);
        racer = scene->CreateObject("Racer");
        racer->GetTransform().SetPosition(engine::Vector3(0.f, 0.f, 10.f));  // the middle of the view

        engine::SceneObject* hudObject = scene->CreateObject("HUD", &canvas->GetTransform());
        hudObject->SetActive(false);
        engine::SceneObject* total = MakeRect("Total", hudObject, ui_test::Centred({300, 800}, {300, 100}));
        label = total->AddComponent<engine::ui::Label>();
        counter = total->AddComponent<UIIncrementableCounter>();
        counter->text = total->AddComponent<TextWrapper>();
        icon = engine::ui::RectTransform::Of(*MakeRect("Icon", hudObject, ui_test::Centred({400, 800}, {80, 80})));
        flying = MakeRect("Flying", hudObject, ui_test::Stretched());

        coinTemplate = MakeCoinTemplate();
        auto* move = coinTemplate->Find<UIMoveToTarget>();

        coins = hudObject->AddComponent<UICoins>();
        coins->coinsCounter = counter;
        coins->poppingCurrencyPrefab = move;
        coins->currencyTargetPos = icon;
        coins->poppingCont = &flying->GetTransform();
        coins->minPoppinCoinDT = 0.25f;
        coins->maxPoppingCoinGroupDuration = 5.f;
        hud = hudObject->AddComponent<UIHud>();
        hud->uiCoins = coins;
        hudObject->SetActive(true);
    }
    /// Coins in flight now.
    int Flying() const {
        int n = 0;
        for (size_t i = 0; i < flying->ChildCount(); ++i) n += flying->Child(i).IsActiveInScene() ? 1 : 0;
        return n;
    }
    /// Sounds of that clip started since the last call (each is counted once).
    int Sounds(const std::string& name) const {
        int n = 0;
        const engine::SceneObject& o = coins->GetSceneObject();
        for (size_t i = 0; i < o.ChildCount(); ++i) {
            if (o.Child(i).Name() != "SFX_" + name) continue;
            o.Child(i).SetName("counted");
            ++n;
        }
        return n;
    }

    engine::SceneObject* racer = nullptr;
    engine::ui::Label* label = nullptr;
    UIIncrementableCounter* counter = nullptr;
    engine::ui::RectTransform* icon = nullptr;
    engine::SceneObject* flying = nullptr;
    std::unique_ptr<engine::SceneObject> coinTemplate;
    UICoins* coins = nullptr;
    UIHud* hud = nullptr;
    std::unique_ptr<engine::AudioClip> winClip = audiotest::MakeClip(0.1f, "win");
    std::unique_ptr<engine::AudioClip> doneClip = audiotest::MakeClip(0.1f, "done");
};

TEST_F(Coins, TheTotalShowsAtOnceAtSetUpAndCountsToEachChange) {
    saved->SavedData().inventory.SetCount(SavedDataTUType::CURRENCY, 120);
    hud->Setup(app);
    EXPECT_EQ(label->Text(), "120");
    SetSavedCoins(150);
    EXPECT_EQ(counter->targetValue, 150);
    Frames(2);
    EXPECT_EQ(label->Text(), "150");
}

TEST_F(Coins, ABurstIsCappedAndSqueezedIntoTheGroupDuration) {
    struct Case {
        int won;
        int flown;
        double spacing;  // seconds between two coins leaving
    };
    // Spacing: minPoppinCoinDT (0.25 s), or 5 s / n when that is smaller.
    const Case cases[] = {
        {0, 0, 0.0},
        {1, 1, 0.25},     // one coin queues the next burst by the plain spacing
        {10, 10, 0.25},   // 5 / 10 = 0.5 is more than 0.25
        {250, 100, 0.05}, // capped at 100, squeezed into 5 s
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.won);
        TearDown();
        SetUp();
        coins->maxPoppingCoins = 100;
        coins->collectCoinSFX.clip = winClip.get();
        coins->collectCoinDoneSFX.clip = doneClip.get();
        hud->Setup(app);
        coins->OnWinCurrency(k.won, &racer->GetTransform());
        EXPECT_EQ(Sounds("win"), 1);  // once per win, also for no coin at all
        EXPECT_NEAR(coins->nextPoppingCoinMinTime, k.flown * k.spacing, 1e-4);
        int arrived = 0;
        std::vector<double> leaving;
        std::set<int> inFlight;  // coins under the flying container, by id
        for (int i = 0; i < 8 * 64; ++i) {  // 8 s in frames of 1/64 s
            scene->Frame(1.f / 64.f);
            std::set<int> now;
            for (size_t c = 0; c < flying->ChildCount(); ++c)
                if (flying->Child(c).IsActiveInScene()) now.insert(flying->Child(c).Id());
            for (int id : now)
                if (!inFlight.count(id)) leaving.push_back(engine::Time::GameTime());
            inFlight = now;
            arrived += Sounds("done");
        }
        EXPECT_EQ(arrived, k.flown);
        EXPECT_EQ(static_cast<int>(leaving.size()), k.flown);
        if (k.flown > 1) {
            EXPECT_NEAR(leaving.back() - leaving.front(), (k.flown - 1) * k.spacing, 1.5 / 64.0);
        }
    }
}

TEST_F(Coins, ACoinFliesFromTheWorldPointToTheIconAndGoesBackToThePool) {
    hud->Setup(app);
    coins->OnWinCurrency(1, &racer->GetTransform());
    Frames(1, 1.f / 64.f);
    ASSERT_EQ(flying->ChildCount(), 1u);
    engine::SceneObject& coin = flying->Child(0);
    auto* rect = engine::ui::RectTransform::Of(coin);
    rect->LayoutChain();
    // It starts over the racer, in the middle of the screen.
    const engine::Vector2 start = rect->WorldRect().Centre();
    EXPECT_NEAR(start.x, 270.f, 0.5f);
    EXPECT_NEAR(start.y, 480.f, 0.5f);
    engine::Vector2 last = start;
    for (int i = 0; i < 60 && coin.IsActiveInScene(); ++i) {
        rect->LayoutChain();
        last = rect->WorldRect().Centre();
        Frames(1, 1.f / 64.f);
    }
    // Its last place was the icon's (200, 400 units right of and above the centre).
    EXPECT_NEAR(last.x, 270.f + 200.f, 1.f);
    EXPECT_NEAR(last.y, 480.f + 400.f, 1.f);
    EXPECT_FALSE(coin.IsActiveInScene());
    EXPECT_EQ(coin.GetTransform().Parent(), parked);
}

/// One-shot pulses the vibrator has played since the last call, each checked to be a small one.
int SmallPulses() {
    using ORV::UvelToolkit::Vibration::VibrationManager;
    int n = 0;
    for (const engine::android::VibratorCall& c : engine::android::AndroidDevice::VibratorCalls()) {
        if (c.method != engine::android::VibratorMethod::VIBRATE_EFFECT) continue;
        EXPECT_EQ(c.effect, engine::android::EffectKind::ONE_SHOT);
        EXPECT_EQ(c.milliseconds, VibrationManager::AndroidSmallLen);
        EXPECT_EQ(c.amplitude, VibrationManager::AndroidSmallAmplitude);
        ++n;
    }
    engine::android::AndroidDevice::ClearVibratorCalls();
    return n;
}

TEST_F(Coins, LandingCoinsAreFeltThroughTheSameSwitchAndWindowAsTheRacesPulses) {
    struct Case {
        const char* name;
        bool enabled;
        float spacing;  // seconds between two coins
        int pulses;     // for a burst of three
    } cases[] = {
        {"coins far apart: one each", true, 0.25f, 3},
        {"coins closer than the window: the first only", true, 0.02f, 1},
        {"vibration switched off: none", false, 0.25f, 0},
    };
    hud->Setup(app);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        using ORV::UvelToolkit::Vibration::VibrationManager;
        VibrationManager::Enabled = c.enabled;
        coins->minPoppinCoinDT = c.spacing;
        coins->maxPoppingCoinGroupDuration = 3.f * c.spacing;
        Frames(4, 0.25f);  // past the window of the last case's pulses
        SmallPulses();
        coins->OnWinCurrency(3, &racer->GetTransform());
        Frames(1, 1.f / 64.f);
        EXPECT_EQ(SmallPulses(), 0) << "felt when they land, not when they set off";
        for (int i = 0; i < 200; ++i) Frames(1, 1.f / 64.f);
        EXPECT_EQ(Flying(), 0);
        EXPECT_EQ(SmallPulses(), c.pulses);
    }
}

TEST_F(Coins, CoinsOfTwoQuickWinsQueueBehindEachOther) {
    hud->Setup(app);
    coins->OnWinCurrency(4, &racer->GetTransform());
    coins->OnWinCurrency(4, &racer->GetTransform());
    EXPECT_NEAR(coins->nextPoppingCoinMinTime, 8 * 0.25, 1e-6);
}

TEST_F(Coins, TheCoreGamesWinsFlyCoins) {
    hud->Setup(app);
    core->currenciesController.WinCurrency(3, &racer->GetTransform());
    EXPECT_NEAR(coins->nextPoppingCoinMinTime, 3 * 0.25, 1e-6);
}

}  // namespace
}  // namespace screenstest
