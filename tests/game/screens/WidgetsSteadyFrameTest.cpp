// Once warmed up, frames with every widget at work allocate nothing: counters counting, a gauge
// filling, coins flying through the pool, a bubble over a moving racer, a hold button held, the
// tutorial hand following the finger and the player's input asking whether the touch is blocked.
// Also the tutorial hand's own rule.
#include <memory>

#include "ScreensFixture.h"
#include "Toolkit/Pooling/PooledObject.h"
#include "Toolkit/UI/UIAlignToWorld.h"
#include "Toolkit/UI/UIHoldButton.h"
#include "Toolkit/UI/UIIncrementableCounter.h"
#include "Toolkit/UI/UIIncrementableGauge.h"
#include "Toolkit/UI/UIMoveToTarget.h"
#include "Toolkit/UI/UIUtils.h"
#include "Toolkit/Vibration/VibrationManager.h"
#include "engine/render/Camera.h"
#include "engine/render/anim/Animator.h"
#include "engine/ui/UiRenderer.h"
#include "game/screens/UIDisplayOnTouch.h"
#include "game/screens/UIHud.h"
#include "support/AllocationCounter.h"

namespace screenstest {
namespace {

using namespace ORV::UvelToolkit::UI;

const char* const HAND = R"({"parameters": [{"name": "IsVisible", "type": "bool"}],
  "states": [{"name": "Hidden"}, {"name": "Shown"}],
  "transitions": [{"from": "Hidden", "to": "Shown", "conditions": [{"parameter": "IsVisible", "mode": "true"}]},
                  {"from": "Shown", "to": "Hidden", "conditions": [{"parameter": "IsVisible", "mode": "false"}]}]})";

class Widgets : public ScreensTest {
protected:
    void SetUp() override {
        ScreensTest::SetUp();
        std::string error;
        ASSERT_TRUE(engine::AnimatorController::FromJson(engine::Json::parse(HAND), handController, error)) << error;
        MakeEventSystem();
        scene->CreateObject("Camera")->AddComponent<engine::Camera>()->SetPixelSize(540, 960);
        racer = scene->CreateObject("Racer");
        racer->GetTransform().SetPosition(engine::Vector3(0.f, 0.f, 10.f));
    }
    UIIncrementableCounter* MakeCounter(const char* name, engine::SceneObject* parent, const char* format) {
        engine::SceneObject* o = MakeRect(name, parent, ui_test::Centred({0, 600}, {400, 100}));
        o->AddComponent<engine::ui::TextLabel>();
        auto* c = o->AddComponent<UIIncrementableCounter>();
        c->text = o->AddComponent<TextWrapper>();
        c->strFormat = format;
        c->incDuration = 2.f;
        return c;
    }
    UIDisplayOnTouch* MakeHand() {
        engine::SceneObject* hand = MakeRect("Hand", canvas, ui_test::Centred({0, 0}, {120, 120}));
        hand->AddComponent<engine::ui::Image>()->raycastTarget = false;
        auto* anim = hand->AddComponent<engine::Animator>();
        anim->controller = &handController;
        anim->Rebind();
        auto* display = scene->CreateObject("HandDisplay")->AddComponent<UIDisplayOnTouch>();
        display->CoreDef = &def;
        display->humanHandAnim = anim;
        return display;
    }

    engine::AnimatorController handController;
    CoreDef def;
    engine::SceneObject* racer = nullptr;
};

TEST_F(Widgets, TheHandFollowsTheFingerOnlyWhenTheDefinitionAsksForIt) {
    UIDisplayOnTouch* display = MakeHand();
    engine::Animator* anim = display->humanHandAnim.Get();
    input.Press({100.f, 200.f});
    Frame();
    EXPECT_FALSE(display->isShown);
    EXPECT_FALSE(anim->GetBool("IsVisible"));
    def.showHumanHand = true;
    input.MoveTo({150.f, 250.f});
    Frame();
    EXPECT_TRUE(display->isShown);
    EXPECT_TRUE(anim->GetBool("IsVisible"));
    EXPECT_EQ(engine::Vector2(anim->GetTransform().Position()), engine::Vector2(150.f, 250.f));
    input.Release();
    Frame();
    Frame();
    EXPECT_FALSE(display->isShown);
    EXPECT_FALSE(anim->GetBool("IsVisible"));
}

TEST_F(Widgets, EveryWidgetAtWorkAllocatesNothingOnceWarm) {
    // Like the sounds (no clips here), the pulses of landing coins are calls to the device, which
    // make their request objects; what is measured is the widgets.
    ORV::UvelToolkit::Vibration::VibrationManager::Enabled = false;
    ORV::UvelToolkit::Vibration::VibrationManager::LogEnabled = false;
    engine::SceneObject* hudObject = MakeRect("HUD", canvas, ui_test::Stretched());
    hudObject->SetActive(false);
    // Coin display and its coin template.
    UIIncrementableCounter* total = MakeCounter("Total", hudObject, "{0}");
    auto* icon = engine::ui::RectTransform::Of(*MakeRect("Icon", hudObject, ui_test::Centred({400, 800}, {80, 80})));
    engine::SceneObject* flying = MakeRect("Flying", hudObject, ui_test::Stretched());
    auto coinTemplate = MakeCoinTemplate();
    auto* move = coinTemplate->Find<UIMoveToTarget>();
    auto* coins = hudObject->AddComponent<UICoins>();
    coins->coinsCounter = total;
    coins->poppingCurrencyPrefab = move;
    coins->currencyTargetPos = icon;
    coins->poppingCont = &flying->GetTransform();
    coins->minPoppinCoinDT = 0.05f;
    coins->maxPoppingCoinGroupDuration = 1.f;
    coins->maxPoppingCoinGroupDelta = engine::Vector3(0.5f, 0.5f, 0.f);
    // A bubble counting pick-ups over the racer, a gauge, a hold button, the hand.
    UIIncrementableCounter* bubble = MakeCounter("Bubble", hudObject, "+{0}");
    auto* follow = bubble->GetSceneObject().AddComponent<ORV::UvelToolkit::UIAlignToWorldTarget>();
    follow->target = &racer->GetTransform();
    follow->keepAligned = true;
    engine::SceneObject* bar = MakeRect("Bar", hudObject, ui_test::Centred({0, -600}, {800, 60}));
    auto* gaugeImage = bar->AddComponent<engine::ui::Image>();
    gaugeImage->fillMethod = engine::ui::FillMethod::HORIZONTAL;
    auto* gauge = bar->AddComponent<UIIncrementableGauge>();
    gauge->gaugeImage = gaugeImage;
    gauge->smoothLevelUp = true;
    gauge->levelincSpeed = 4.f;
    engine::SceneObject* holdObject = MakeRect("Hold", hudObject, ui_test::Centred({0, 0}, {300, 300}));
    holdObject->AddComponent<engine::ui::Image>();
    holdObject->AddComponent<UIHoldButton>()->holdDuration = 100.f;
    hudObject->AddComponent<UIHud>()->uiCoins = coins;
    hudObject->SetActive(true);
    hudObject->Find<UIHud>()->Setup(app);
    def.showHumanHand = true;
    MakeHand();
    engine::ui::UiRenderer ui(*scene);

    std::int64_t coinTotal = 0;
    int pickups = 0;
    auto work = [&](int frames) {
        for (int i = 0; i < frames; ++i) {
            if (i % 90 == 0) {  // a win every 1.5 s: coins fly for 1 s, the total counts: coins fly, the total counts
                coinTotal += 40;
                saved->SavedData().inventory.SetCount(SavedDataTUType::CURRENCY, coinTotal);
                app->onCurrenciesChanged.Invoke();
                core->currenciesController.WinCurrency(40, &racer->GetTransform());
            }
            if (i % 10 == 0) bubble->SetTargetValue(++pickups);
            if (i % 20 == 0) gauge->SetTargetValue(0.5f, gauge->targetLevel + 1);
            racer->GetTransform().SetPosition(engine::Vector3(0.01f * static_cast<float>(i % 50), 0.f, 10.f));
            input.MoveTo({270.f + static_cast<float>(i % 3), 480.f});
            scene->Frame(1.f / 60.f);
            (void)ORV::UvelToolkit::UIUtils::IsInputBlocked({270.f, 480.f});
            ui.BuildMesh({SCREEN_W, SCREEN_H});
        }
    };
    input.Press({270.f, 480.f});  // held on the hold button all along
    work(270);                     // warm-up: pools, routines, buffers reach their working size
    ASSERT_GT(parked->ChildCount(), 0u);
    tr::AllocationWindow allocations;
    allocations.Start();
    work(270);
    allocations.Stop();
    EXPECT_EQ(allocations.Total(), 0);
    EXPECT_GT(total->currentValue(), 0);
    EXPECT_GT(pickups, 0);
}

}  // namespace
}  // namespace screenstest
