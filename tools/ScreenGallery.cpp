#include "tools/ScreenGallery.h"

#include <unistd.h>

#include <filesystem>
#include <functional>
#include <memory>
#include <ostream>

#include "ORV/IPelk.h"
#include "Toolkit/ABTests/ABFeaturesController.h"
#include "Toolkit/ABTests/ToolkitABCohortProvider.h"
#include "Toolkit/RandomGenerator.h"
#include "engine/audio/AudioSystem.h"
#include "engine/core/Scene.h"
#include "engine/core/Time.h"
#include "engine/nav/NavBuildSettings.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/platform/AndroidDevice.h"
#include "engine/platform/Input.h"
#include "engine/platform/KeyValueStore.h"
#include "engine/platform/Storage.h"
#include "engine/render/GraphicsDevice.h"
#include "engine/render/Renderer.h"
#include "engine/ui/UiRenderer.h"
#include "game/core/AppController.h"
#include "game/core/CoreController.h"
#include "game/core/SavedData.h"
#include "game/core/ScoreController.h"
#include "game/screens/UIRootController.h"

namespace tools {
namespace {

constexpr float FRAME_TIME = 1.f / 60.f;
constexpr float SETTLE = 1.2f;  // real seconds a screen is given to play its show animation

/// Answers every interstitial at once; offers a rewarded video only when told to (and never
/// plays one: no picture needs the video itself).
class GalleryBridge : public ORV::IPelk {
public:
    // Set this before a screen is opened: the end screens are each shown twice, first without and
    // then with a video on offer.
    bool rewardedAvailable = false;

    std::vector<std::string> GetAbTests() override { return {}; }
    std::string GetPlayerCohort() override { return {}; }
    void SetPlayerCohort(const std::optional<std::string>&) override {}
    bool IsRewardedVideoAvailable() override { return rewardedAvailable; }
    void ShowRewardedVideo(RewardedCallback callback, const std::string&) override {
        // The answer comes even though no video plays, so a caller waiting for it can go on.
        if (callback) callback(false);
    }
    void ShowInterstitial(CompleteCallback onComplete) override {
        if (onComplete) onComplete();
    }
    void OnGameStarted(const std::string&) override {}
    void OnGameFinished(bool, float, const std::string&) override {}
    void RequestGdprApplicability(ApplicabilityCallback callback) override {
        if (callback) callback(false);
    }
    void ShowGDPRSettings() override {}
    void ShowGDPRBanner() override {}
    void ShowBanner() override {}
    void ShowCrossPromo() override {}
    void HideCrossPromo() override {}
};

/// What the gallery changes for its run and puts back afterwards, whatever happens.
struct RunScope {
    // Member initializers run before the constructor's body, so this reads the old folder before
    // it is replaced.
    std::string previousData = engine::Storage::DataFolder();
    std::filesystem::path data;
    RunScope() {
        // The process id keeps galleries that run at the same time out of each other's data.
        data = std::filesystem::temp_directory_path() / ("tr-screen-gallery-" + std::to_string(::getpid()));
        std::error_code ec;
        std::filesystem::create_directories(data, ec);
        engine::Storage::SetDataFolder(data.string());
        // The store has to read again after the folder changes, or it would go on with the values
        // of the previous one.
        engine::KeyValueStore::Shared().Reload();
    }
    ~RunScope() {
        // The bridge is a local of the render function, so the pointer to it must not remain after
        // the run.
        UIMenu::UseBridge(nullptr);
        engine::Time::SetTimeScale(1.f);
        engine::Storage::SetDataFolder(previousData);
        engine::KeyValueStore::Shared().Reload();  // the gallery's cohort stays in its own folder
        std::error_code ec;
        // With an error code, a folder that cannot be removed does not throw out of the
        // destructor, which would end the program.
        std::filesystem::remove_all(data, ec);
    }
};

}  // namespace

const std::vector<std::string>& ScreenGalleryNames() {
    // The same names, in the same order, as the shots below; a new shot needs its name here too.
    // On disk "race" becomes "screen_race.png".
    static const std::vector<std::string> names = {"main_menu", "settings", "race", "quit_confirm",
                                                   "victory", "victory_gauge", "game_over", "game_over_revive"};
    return names;
}

bool RenderScreenGallery(engine::AssetDatabase& db, const std::string& dir, const ScreenGalleryOptions& options,
                         std::vector<std::string>& written, std::ostream& log) {
    // Declared first and so destroyed last, after the scene and the device, on the early returns
    // as well.
    RunScope scope;
    ORV::UvelToolkit::RandomGenerator::SeedClockSource(static_cast<std::uint64_t>(options.seed));  // the same level every time
    engine::android::RegisterDesktopClasses();
    // An opener that yields no backend, so the run opens no sound device.
    engine::AudioSystem::SetDeviceOpener([] { return std::unique_ptr<engine::AudioBackend>(); });
    engine::DeviceDesc desc;
    desc.kind = engine::BackendKind::OFFSCREEN;
    desc.width = options.width;
    desc.height = options.height;
    std::string error;
    std::unique_ptr<engine::GraphicsDevice> device = engine::GraphicsDevice::Create(desc, error);
    if (!device) {
        log << "gallery: no off-screen device: " << error << "\n";
        return false;
    }
    auto scene = std::make_unique<engine::Scene>();
    bool ok = true;
    {
        engine::Renderer renderer(*scene, *device);
        engine::ui::UiRenderer ui(*scene, &renderer);
        engine::InjectedInputSource input;
        // The size of the device, so that the interface is laid out for the picture it is drawn
        // into.
        input.SetScreenSize(engine::Vector2(static_cast<float>(device->Width()), static_cast<float>(device->Height())));
        engine::InputSystem inputSystem(*scene, input);
        // The layers, navigation settings, physics world and bridge are in place before the scene
        // loads, because its objects may use them as soon as they start.
        db.LoadLayers();
        engine::NavSettings::LoadProject((db.Root() / "nav.json").string());
        engine::PhysicsWorld physics(*scene);
        GalleryBridge bridge;
        UIMenu::UseBridge(&bridge);
        if (!db.LoadScene(options.mainScene, *scene)) {
            log << "gallery: cannot load the main scene " << options.mainScene << "\n";
            scene->Clear();
            return false;
        }
        auto frames = [&](float seconds) {
            // Counts scene time, not waiting time: 1.2 s is about 72 frames, run as fast as they
            // can be drawn.
            for (float t = 0.f; t < seconds; t += FRAME_TIME) scene->Frame(FRAME_TIME);
        };
        auto shot = [&](const std::string& name) {
            const std::string path = (std::filesystem::path(dir) / ("screen_" + name + ".png")).string();
            // A failed write is logged and remembered, but the later screens are still drawn.
            if (renderer.WritePng(path)) written.push_back(path);
            else {
                log << "gallery: cannot write " << path << "\n";
                ok = false;
            }
        };

        // Exactly one frame, since `t` equals FRAME_TIME after it.
        frames(FRAME_TIME);
        UIRootController* root = scene->Find<UIRootController>();
        AppController* app = root ? root->appController.Get() : nullptr;
        CoreController* core = app ? app->coreGame.Get() : nullptr;
        // What is tested here is used below without further checks. The settings, score, confirm
        // popup and saved data are not part of the test, so each is checked where it is used.
        if (!root || !core || !root->mainMenu.Get() || !root->coreGame.Get() || !root->victory.Get() || !root->gameOver.Get()) {
            log << "gallery: the main scene has no user-interface root with its four screens and a core controller\n";
            scene->Clear();
            return false;
        }
        std::error_code ec;
        std::filesystem::create_directories(dir, ec);
        // The control cohort: every screen with all of its features, whatever cohort a fresh
        // player would have drawn.
        if (auto* cohorts = scene->Find<ORV::UvelToolkit::ABTests::ToolkitABCohortProvider>())
            cohorts->SetPlayerCohort(ORV::UvelToolkit::ABTests::ToolkitABCohortProvider::ControlCohortName);
        // The frame above may already have cached features for another cohort.
        if (auto* features = ORV::UvelToolkit::ABTests::ABFeaturesController::Instance()) features->ClearCache();

        frames(SETTLE);
        shot("main_menu");
        if (UISettings* settings = root->mainMenu->settings.Get()) {
            settings->Show();
            frames(SETTLE);
            shot("settings");
            // Hidden and given time to close, so that the panel is not left over the race.
            settings->Hide();
            frames(SETTLE);
        }

        // A race a few seconds in, with some score on the board.
        app->Go();
        frames(4.f);
        // Added after four seconds of race; the frames that follow let the display catch up before
        // the picture.
        if (ScoreController* score = core->scoreController.Get()) score->IncScore(120, nullptr);
        frames(SETTLE);
        shot("race");
        // The race stops under the screens that follow, so none of its ends shows a screen.
        root->coreGame->TryQuit();
        frames(SETTLE);
        shot("quit_confirm");
        if (UIConfirmPopup* popup = root->coreGame->quitConfirmPopup.Get()) popup->Cancel();
        // No frame runs between the cancel and this stop, so the race does not move on. The
        // screens still play their show animations, which run on real time.
        engine::Time::SetTimeScale(0.f);

        // As the win records it: the victory screen names the level just cleared.
        if (SavedDataController* saved = app->savedDataController.Get())
            saved->SavedData().inventory.AddReward(SavedDataTUType::LEVEL_IDX, 1);
        bridge.rewardedAvailable = false;
        root->OnGameWon();
        frames(SETTLE);
        shot("victory");
        bridge.rewardedAvailable = true;
        // Opened a second time with a video now on offer, which is the state the gauge picture
        // needs.
        root->OnGameWon();
        engine::Time::SetTimeScale(1.f);  // the gauge swings on game time
        frames(SETTLE);
        // Stopped again before the next frame, so the race under the screen gains no more than the
        // time the gauge needed.
        engine::Time::SetTimeScale(0.f);
        shot("victory_gauge");

        bridge.rewardedAvailable = false;
        // The same pair as for the win: first without a video on offer, then with one for the
        // revive picture.
        root->OnGameOver();
        frames(SETTLE);
        shot("game_over");
        bridge.rewardedAvailable = true;
        root->OnGameOver();
        frames(SETTLE);
        shot("game_over_revive");
        // The debug panel's picture is taken here once the panel is part of the main scene.
        engine::Time::SetTimeScale(1.f);
        // Emptied while the renderer, input, physics and bridge still exist, since objects may
        // reach for them as they are destroyed; the early returns above do the same.
        scene->Clear();
    }
    return ok;
}

}  // namespace tools
