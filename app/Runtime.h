#pragma once
// The running program: the scene, its systems (input, physics, rendering) and the frame loop,
// in a window or headless.
#include <memory>
#include <string>
#include <vector>

#include "app/Options.h"
#include "engine/core/Object.h"

namespace engine {
class AssetDatabase;
class DeviceCreation;
class GraphicsDevice;
class InjectedInputSource;
class InputSystem;
class PhysicsWorld;
class Renderer;
class Scene;
class SceneObject;
class SdlInputSource;
namespace ui {
class UiRenderer;
}
}  // namespace engine

namespace app {

class LevelRecorder;

/// How long the steps of Runtime::Start() took (ms), for start-up measurements.
struct StartTimes {
    double device = 0.0;      // making the graphics device and its context, on whichever thread
    double deviceWait = 0.0;  // what Start() waited for it (off-screen it is made alongside the scene)
    double scene = 0.0;       // loading the main scene: its templates, objects and creation hooks
    double programs = 0.0;    // the renderer's own objects and the list of programs to prepare
    double total = 0.0;       // the whole of Start()
};

class Runtime {
public:
    explicit Runtime(const Options& options);
    ~Runtime();
    Runtime(const Runtime&) = delete;
    Runtime& operator=(const Runtime&) = delete;

    /// Creates the device and systems and loads the main scene. False with a message on stderr.
    bool Start(const std::string& mainScene);
    /// Runs frames until the window closes, --frames is reached or a screenshot was written.
    /// Returns the process exit code.
    int Run();

    engine::Scene& GetScene() { return *scene; }
    /// The scene's renderer (after Start); benchmarks drive and time it themselves.
    engine::Renderer& GetRenderer() { return *renderer; }
    /// How long Start() took, step by step.
    const StartTimes& StartupTimes() const { return startTimes; }
    /// The user interface drawn over the renderer's picture (after Start).
    engine::ui::UiRenderer& GetUiRenderer() { return *uiRenderer; }
    /// The level recorder once Start succeeded (null before).
    LevelRecorder* Recorder() const;
    /// The finger fed to the scene headless or under autoplay (null with a real mouse); tests tap
    /// the screens through it.
    engine::InjectedInputSource* InjectedInput() const { return injectedInput.get(); }

private:
    /// The device `creation` makes, and the systems that draw and read input through it. False
    /// with a message on stderr.
    bool StartPicture(engine::DeviceCreation& creation);
    bool PumpWindowEvents();  // false once the window asks to close
    bool TakeScreenshot();
    void StartRecorder();
    /// The templates of every section the progression can add to a level (its pool, its
    /// initial and final sections): their materials are prepared before the first frame.
    std::vector<const engine::SceneObject*> SectionTemplates() const;
    void NoteLeftRace();

    Options options;
    std::unique_ptr<engine::Scene> scene;
    std::unique_ptr<engine::GraphicsDevice> device;
    std::unique_ptr<engine::Renderer> renderer;
    std::unique_ptr<engine::ui::UiRenderer> uiRenderer;
    std::unique_ptr<engine::PhysicsWorld> physics;
    std::unique_ptr<engine::SdlInputSource> sdlInput;
    std::unique_ptr<engine::InjectedInputSource> injectedInput;
    std::unique_ptr<engine::InputSystem> inputSystem;
    bool windowed = false;
    StartTimes startTimes;
    engine::Ref<LevelRecorder> recorder;  // the record of the levels, on its object in the scene
};

}  // namespace app
