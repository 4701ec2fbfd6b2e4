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
#include "Toolkit/Pooling/PooledObject.h"
#include "Toolkit/Pooling/PoolsManager.h"
#include "Toolkit/UI/UIMoveToTarget.h"
#include "engine/platform/Storage.h"
#include "game/core/AppController.h"
#include "game/core/CoreController.h"
#include "game/core/SavedData.h"

namespace screenstest {

class ScreensTest : public ui_test::UiTest {
protected:
    void SetUp() override {
        UiTest::SetUp();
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
        canvas = MakeCanvas("Canvas");
    }
    void TearDown() override {
        UiTest::TearDown();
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
    void SetSavedCoins(std::int64_t coins) {
        saved->SavedData().inventory.SetCount(SavedDataTUType::CURRENCY, coins);
        app->onCurrenciesChanged.Invoke();
    }

    std::filesystem::path folder;
    engine::Transform* parked = nullptr;
    SavedDataController* saved = nullptr;
    CoreController* core = nullptr;
    AppController* app = nullptr;
    engine::SceneObject* canvas = nullptr;
};

}  // namespace screenstest
