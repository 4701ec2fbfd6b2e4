#pragma once
// A user-interface scene for the screens' tests: a canvas on a 540 x 960 screen, a pool manager,
// and an application controller with a core controller and a saved record in a fresh data
// folder. The game's controllers sit on an inactive object, so no warm-up runs: the tests raise
// their events and call their operations directly.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

#include "../../engine/ui/UiTestKit.h"
#include "FakeBridge.h"
#include "Toolkit/Pooling/PooledObject.h"
#include "Toolkit/Pooling/PoolsManager.h"
#include "Toolkit/UI/TextWrapper.h"
#include "Toolkit/UI/UIIncrementableCounter.h"
#include "Toolkit/UI/UIMoveToTarget.h"
#include "Toolkit/Vibration/VibrationManager.h"
#include "engine/platform/AndroidDevice.h"
#include "engine/platform/Storage.h"
#include "game/core/AppController.h"
#include "game/core/CoreController.h"
#include "game/core/AppSettings.h"
#include "game/core/SavedData.h"
#include "game/screens/UIMenu.h"

namespace screenstest {

class ScreensTest : public ui_test::UiTest {
protected:
    void SetUp() override {
        UiTest::SetUp();
        // Pulses are static state: a window left open by another test would drop this one's.
        ORV::UvelToolkit::Vibration::VibrationManager::ResetState();
        engine::android::AndroidDevice::ClearVibratorCalls();
        std::string pattern = (std::filesystem::temp_directory_path() / "tr-screens-XXXXXX").string();
        ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
        folder = pattern;
        engine::Storage::SetDataFolder(folder.string());

        engine::SceneObject* pools = scene->CreateObject("Pools");
        engine::SceneObject* parkedObject = scene->CreateObject("Parked", &pools->GetTransform());
        pools->SetActive(false);
        pools->AddComponent<ORV::UvelToolkit::Pooling::PoolsManager>()->poolsContainer = &parkedObject->GetTransform();
        pools->SetActive(true);
        parked = &parkedObject->GetTransform();

        engine::SceneObject* game = scene->CreateObject("Game");
        game->SetActive(false);
        saved = game->AddComponent<SavedDataController>();
        saved->SetDataPath("save.json");
        core = game->AddComponent<CoreController>();
        app = game->AddComponent<AppController>();
        app->coreGame = core;
        app->savedDataController = saved;
        engine::SceneObject* settingsObject = scene->CreateObject("AppSettings");
        settingsObject->SetActive(false);
        settingsObject->AddComponent<AppSettings>()->savedDataController = saved;
        settingsObject->SetActive(true);
        canvas = MakeCanvas("Canvas");
        UIMenu::UseBridge(&bridge);
    }
    void TearDown() override {
        UIMenu::UseBridge(nullptr);
        UiTest::TearDown();
        ORV::UvelToolkit::Vibration::VibrationManager::ResetState();
        engine::Storage::SetDataFolder("");
        std::error_code ec;
        std::filesystem::remove_all(folder, ec);
    }
    void Frames(int n, float dt = 0.25f) {
        for (int i = 0; i < n; ++i) scene->Frame(dt);
    }
    /// A pooled coin: a disc that flies in 0.5 s along straight curves and goes back to its pool.
    static std::unique_ptr<engine::SceneObject> MakeCoinTemplate() {
        auto coin = std::make_unique<engine::SceneObject>("Coin");
        coin->AddComponent<engine::ui::RectTransform>()->sizeDelta = engine::Vector2(60.f);
        coin->AddComponent<ORV::UvelToolkit::Pooling::PooledObject>();
        coin->AddComponent<engine::ui::Image>()->shape = engine::ui::ImageShape::CIRCLE;
        auto* move = coin->AddComponent<ORV::UvelToolkit::UI::UIMoveToTarget>();
        move->animDuration = 0.5f;
        move->autoStart = false;
        move->destroyOnEnd = true;
        move->xCurve = engine::AnimationCurve::Linear(0.f, 0.f, 1.f, 1.f);
        move->yCurve = engine::AnimationCurve::Linear(0.f, 0.f, 1.f, 1.f);
        return coin;
    }
    /// The middle of `button`'s rectangle on the screen.
    static engine::Vector2 Centre(engine::Component& widget) {
        engine::ui::RectTransform* rt = engine::ui::RectTransform::Of(widget.GetSceneObject());
        rt->LayoutChain();
        return rt->WorldRect().Centre();
    }
    /// A finger's tap on the middle of `widget`, through the event system.
    void TapOn(engine::Component& widget) { Tap(Centre(widget)); }
    /// A button under `parent` at `position` (canvas units from the parent's centre).
    engine::ui::Button* MakeButton(const std::string& name, engine::SceneObject* parent, engine::Vector2 position) {
        engine::SceneObject* o = MakeRect(name, parent, ui_test::Centred(position, {300, 120}));
        o->AddComponent<engine::ui::Image>();
        return o->AddComponent<engine::ui::Button>();
    }
    /// A counter that writes into a label of its own, under `parent`.
    ORV::UvelToolkit::UI::UIIncrementableCounter* MakeCounter(const std::string& name, engine::SceneObject* parent,
                                                              const std::string& format = {}) {
        engine::SceneObject* o = MakeRect(name, parent, ui_test::Centred({0, 0}, {400, 100}));
        o->AddComponent<engine::ui::TextLabel>();
        auto* c = o->AddComponent<ORV::UvelToolkit::UI::UIIncrementableCounter>();
        c->text = o->AddComponent<TextWrapper>();
        c->strFormat = format;
        return c;
    }
    static std::string TextOf(const ORV::UvelToolkit::UI::UIIncrementableCounter* c) { return c->text->text(); }
    void SetSavedCoins(std::int64_t coins) {
        saved->SavedData().inventory.SetCount(SavedDataTUType::CURRENCY, coins);
        app->onCurrenciesChanged.Invoke();
    }

    FakeBridge bridge;
    std::filesystem::path folder;
    engine::Transform* parked = nullptr;
    SavedDataController* saved = nullptr;
    CoreController* core = nullptr;
    AppController* app = nullptr;
    engine::SceneObject* canvas = nullptr;
};

}  // namespace screenstest
