#include "app/Runtime.h"

#include <SDL.h>

#include <chrono>
#include <cstdio>
#include <iostream>

#include "app/Autopilot.h"
#include "app/LevelChoice.h"
#include "app/LevelRecorder.h"
#include "app/ScreenPilot.h"

#include "app/Signals.h"
#include "engine/assets/AssetDatabase.h"
#include "engine/core/Log.h"
#include "engine/core/Scene.h"
#include "engine/core/Time.h"
#include "engine/physics/Physics.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/platform/AndroidDevice.h"
#include "engine/platform/Input.h"
#include "engine/platform/SdlInputSource.h"
#include "engine/render/GraphicsDevice.h"
#include "engine/render/Renderer.h"
#include "engine/ui/SdlTextInput.h"
#include "engine/ui/UiRenderer.h"
#include "engine/audio/AudioSystem.h"
#include "engine/nav/NavBuildSettings.h"
#include "game/core/CoreController.h"
#include "game/core/CoreDef.h"
#include "game/race/Character.h"
#include "Rope/PhysicsOverlap.h"

namespace app {


Runtime::Runtime(const Options& o) : options(o) {}

Runtime::~Runtime() {
    if (scene) scene->Clear();
    inputSystem.reset();
    uiRenderer.reset();
    renderer.reset();
    physics.reset();
    scene.reset();
    device.reset();
    sdlInput.reset();
    engine::AudioSystem::Shutdown();
}

namespace {
double MsSince(std::chrono::steady_clock::time_point begin) {
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - begin).count();
}
}  // namespace

bool Runtime::Start(const std::string& mainScene) {
    const auto begin = std::chrono::steady_clock::now();
    // The program's own SIGINT and SIGTERM handlers stay in place (app/Signals.h); SDL's would
    // turn them into a quit event only while a window pumps events.
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    engine::android::RegisterDesktopClasses();
    // Headless runs never open the sound card: they play on the silent back end.
    if (options.headless) engine::AudioSystem::SetDeviceOpener([] { return std::unique_ptr<engine::AudioBackend>(); });
    scene = std::make_unique<engine::Scene>();

    // Picture: a window to play in; off-screen when a screenshot is asked for headless; else none.
    engine::DeviceDesc desc;
    desc.width = options.width;
    desc.height = options.height;
    if (options.headless) desc.kind = options.screenshot.empty() ? engine::BackendKind::NONE : engine::BackendKind::OFFSCREEN;
    else desc.kind = engine::BackendKind::WINDOW;
    windowed = desc.kind == engine::BackendKind::WINDOW;
    scene->SetPicturesDrawn(desc.kind != engine::BackendKind::NONE);
    // An off-screen device is made on a thread of its own while the main scene loads (neither
    // waits for the other); a window is made here, before anything else.
    engine::DeviceCreation creation(desc);
    if (desc.kind != engine::BackendKind::OFFSCREEN && !StartPicture(creation)) return false;

    engine::AssetDatabase& assets = engine::AssetDatabase::Main();
    assets.LoadLayers();  // before the first collider
    engine::NavSettings::LoadProject((assets.Root() / "nav.json").string());
    physics = std::make_unique<engine::PhysicsWorld>(*scene);
    Rope::UsePhysicsOverlap();  // Verlet ropes find their boxes through the physics world

    const auto sceneBegin = std::chrono::steady_clock::now();
    if (!engine::AssetDatabase::Main().LoadScene(mainScene, *scene)) {
        std::fprintf(stderr, "tether-race: cannot load the main scene %s (see the log)\n", mainScene.c_str());
        return false;
    }
    startTimes.scene = MsSince(sceneBegin);
    if (!device && !StartPicture(creation)) return false;
    if (options.level || !options.section.empty()) {
        // Before the recorder's object, so a pinned section is in place for each of its warm-ups.
        LevelChoice* choice = scene->CreateObject("LevelChoice")->AddComponent<LevelChoice>();
        if (!choice->Apply(options.level, options.section)) return false;
    }
    // Every program the scene can draw with is made ready ahead of need, not on the frame that
    // first shows it: the menu's frames after the first build what the course behind it shows,
    // then the rest, those of the sections the level adds later too (a section may bring a
    // material the first ones lack).
    const auto prepareStart = std::chrono::steady_clock::now();
    const int programs = renderer->PreparePrograms(SectionTemplates());
    startTimes.programs = MsSince(prepareStart);
    if (programs) engine::Log::Info("{} programs to make ready in the first frames ({:.0f} ms to list them)", programs, startTimes.programs);
    // The menu is there and usable from the first frame; the course behind it waits for its
    // programs (a frame or a few each on a CPU rasteriser) and fades in once they are ready.
    renderer->FadeInWhenReady();
    // A player who taps play before then must not race on the backdrop, nor on frames that wait
    // for programs: the frame of the tap makes the rest ready at once and shows the course.
    if (CoreController* core = scene->Find<CoreController>())
        core->onGameStarted.Subscribe([this] { renderer->ShowViewNow(); });
    StartRecorder();
    startTimes.total = MsSince(begin);
    return true;
}

bool Runtime::StartPicture(engine::DeviceCreation& creation) {
    std::string error;
    const auto waitBegin = std::chrono::steady_clock::now();
    device = creation.Finish(error);
    startTimes.deviceWait = MsSince(waitBegin);
    startTimes.device = creation.MakingMs();
    if (!device) {
        std::fprintf(stderr, "tether-race: %s\n", error.c_str());
        if (windowed)
            std::fprintf(stderr, "tether-race: no window can be opened here; try --headless (add --screenshot to render off-screen)\n");
        return false;
    }
    // Systems register themselves with the scene they are made for.
    renderer = std::make_unique<engine::Renderer>(*scene, *device);
    uiRenderer = std::make_unique<engine::ui::UiRenderer>(*scene, renderer.get());

    // The autopilot's finger is an injected one, in a window too.
    if (windowed && !options.autoplay) {
        sdlInput = std::make_unique<engine::SdlInputSource>();
        sdlInput->SetScreenSize(engine::Vector2(static_cast<float>(device->Width()), static_cast<float>(device->Height())));
        if (std::string why; !sdlInput->StartControllers(&why)) engine::Log::Warning("No game controllers ({}); the mouse and touch still play", why);
        inputSystem = std::make_unique<engine::InputSystem>(*scene, *sdlInput);
    } else {
        injectedInput = std::make_unique<engine::InjectedInputSource>();
        // The autopilot's taps land on the buttons where the canvas lays them out for this device.
        injectedInput->SetScreenSize(engine::Vector2(static_cast<float>(device->Width()), static_cast<float>(device->Height())));
        inputSystem = std::make_unique<engine::InputSystem>(*scene, *injectedInput);
    }
    return true;
}

std::vector<const engine::SceneObject*> Runtime::SectionTemplates() const {
    std::vector<const engine::SceneObject*> templates;
    CoreController* core = scene->Find<CoreController>();
    const CoreDef* def = core ? core->def.Get() : nullptr;
    const ProgressionDef* progression = def ? def->GetProgression() : nullptr;
    if (!progression) return templates;
    for (const auto& section : progression->sections) templates.push_back(section.Get());
    templates.push_back(progression->initialSection.Get());
    templates.push_back(progression->finalSection.Get());
    std::erase(templates, nullptr);
    return templates;
}

LevelRecorder* Runtime::Recorder() const { return recorder.Get(); }

void Runtime::StartRecorder() {
    // After the main scene, so the recorder sees each frame's outcome once every component of
    // the scene has run.
    engine::SceneObject* o = scene->CreateObject("LevelRecorder");
    LevelRecorder* r = o->AddComponent<LevelRecorder>();
    recorder = r;
    LevelRecorder::Settings settings;
    // Headless without the autopilot nobody could press the screens' buttons.
    settings.unattended = !windowed && !options.autoplay;
    settings.levels = options.levels;
    if (options.levels >= 0) settings.report = &std::cout;
    r->Configure(settings);
    if (!options.autoplay) return;
    engine::SceneObject* player = scene->CreateObject("Autoplay");
    Autopilot* racer = player->AddComponent<Autopilot>();
    racer->SetInput(injectedInput.get());
    ScreenPilot* screens = player->AddComponent<ScreenPilot>();
    screens->SetInput(injectedInput.get());
    screens->SetRacePilot(racer);
    screens->SetRecorder(r);
    screens->SetSeed(static_cast<std::uint32_t>(options.seed.value_or(1)));
}

bool Runtime::PumpWindowEvents() {
    SDL_Event e;
    while (SDL_PollEvent(&e)) {
        if (e.type == SDL_QUIT) return false;
        if (e.type == SDL_WINDOWEVENT) {
            if (e.window.event == SDL_WINDOWEVENT_FOCUS_GAINED) scene->NotifyFocusChanged(true);
            if (e.window.event == SDL_WINDOWEVENT_FOCUS_LOST) scene->NotifyFocusChanged(false);
            if (e.window.event == SDL_WINDOWEVENT_MINIMIZED) scene->NotifyPauseChanged(true);
            if (e.window.event == SDL_WINDOWEVENT_RESTORED) scene->NotifyPauseChanged(false);
            if (e.window.event == SDL_WINDOWEVENT_SIZE_CHANGED && sdlInput)
                sdlInput->SetScreenSize(engine::Vector2(static_cast<float>(e.window.data1), static_cast<float>(e.window.data2)));
        }
        if (sdlInput) sdlInput->HandleEvent(e);
        engine::ui::HandleSdlTextEvent(e);
    }
    return true;
}

void Runtime::NoteLeftRace() {
    // A window closed mid-race says how far the player got: what a person who closed it can
    // check, and what the real-window test reads.
    const LevelRecorder* r = recorder.Get();
    const CoreController* core = scene->Find<CoreController>();
    const Character* player = core ? core->PlayerCharacter() : nullptr;
    if (!r || !r->Racing() || !player) return;
    engine::Log::Info("Left the race of level {}: the player's racer ({}) got {:.1f} m forward", core->CurrentLevelIdx(), player->color,
                      r->Progress().Forward(player->color));
}

bool Runtime::TakeScreenshot() {
    if (!renderer->WritePng(options.screenshot)) {
        std::fprintf(stderr, "tether-race: cannot write the screenshot %s\n", options.screenshot.c_str());
        return false;
    }
    engine::Log::Info("Screenshot written to {}", options.screenshot);
    return true;
}

int Runtime::Run() {
    using clock = std::chrono::steady_clock;
    auto last = clock::now();
    const bool wantShot = !options.screenshot.empty();
    for (long frame = 0; options.frames < 0 || frame < options.frames; ++frame) {
        if (StopRequested()) break;
        if (windowed && !PumpWindowEvents()) break;
        float dt = HEADLESS_FRAME_SECONDS;
        if (windowed) {
            auto now = clock::now();
            dt = std::chrono::duration<float>(now - last).count();
            last = now;
        }
        scene->Frame(dt);
        if (recorder.Get() && recorder->Finished()) {
            scene->NotifyQuit();
            return recorder->ExitCode();
        }
        if (wantShot && engine::Time::GameTime() + 1e-6 >= options.screenshotAt) {
            scene->NotifyQuit();
            return TakeScreenshot() ? 0 : 1;
        }
    }
    scene->NotifyQuit();
    NoteLeftRace();
    if (StopRequested()) return 0;  // a stop asked for is a clean end, whatever was still running
    if (wantShot) {
        // Never a silent success without the file that was asked for.
        std::fprintf(stderr, "tether-race: no screenshot written: the run ended at %.4g s of game time, before --at %.4g\n",
                     engine::Time::GameTime(), static_cast<double>(options.screenshotAt));
        return 1;
    }
    return recorder.Get() ? recorder->ExitCode() : 0;
}

}  // namespace app
