/*
 * Gives the game's component and definition-asset classes the text names by which content files
 * refer to them, and gathers the registration functions of the libraries below the game into one
 * start-up step. RegisterGameTypes adds only the game's classes; RegisterContentTypes runs the
 * engine, rope, toolkit and ORV registrars and then that one, completing the sequence once per
 * process. Both fill shared state, so registration has to be finished before a template, scene or
 * definition file that uses these names is loaded.
 */
#include "game/Registration.h"

#include "ORV/Registration.h"
#include "Rope/RopeTypes.h"
#include "Toolkit/Registration.h"
#include "engine/assets/Registration.h"
#include "engine/audio/AudioTypes.h"
#include "engine/core/TypeRegistry.h"
#include "engine/nav/NavMeshSurface.h"
#include "engine/physics/Physics.h"
#include "engine/render/RenderTypes.h"
#include "engine/rope/LumoTypes.h"
#include "engine/ui/UiTypes.h"
#include "game/core/AnalyticsController.h"
#include "game/core/AppController.h"
#include "game/core/AppSettings.h"
#include "game/core/CoreBehaviour.h"
#include "game/core/CoreController.h"
#include "game/core/CoreDef.h"
#include "game/core/ScoreController.h"
#include "game/core/SavedData.h"
#include "game/levels/CachedPositionsDef.h"
#include "game/levels/PositionsDisplay.h"
#include "game/levels/PositionsForceCount.h"
#include "game/levels/PositionsGrid.h"
#include "game/levels/PositionsLineBehind.h"
#include "game/levels/PositionsPoisson.h"
#include "game/levels/PositionsPyramidalStairs.h"
#include "game/levels/PositionsRandomCircle.h"
#include "game/levels/PositionsSpiral.h"
#include "game/levels/RandomizedPositions.h"
#include "game/levels/ResetPositionsTimer.h"
#include "game/levels/Section.h"
#include "game/levels/SectionBuilder.h"
#include "game/levels/SpawnAtPosition.h"
#include "game/levels/Transition.h"
#include "game/race/AI.h"
#include "game/race/CamController.h"
#include "game/race/CameraBorder.h"
#include "game/race/Character.h"
#include "game/race/ColorListRopeString.h"
#include "game/race/ColorRopeString.h"
#include "game/race/Door.h"
#include "game/race/DoorTrigger.h"
#include "game/race/DragInput.h"
#include "game/race/EndRope.h"
#include "game/race/FacingCamera.h"
#include "game/race/InputController.h"
#include "game/race/JoystickController.h"
#include "game/race/MoveToPosition.h"
#include "game/race/NewAnchorTrigger.h"
#include "game/race/OrvLumoRope.h"
#include "game/race/PickupLength.h"
#include "game/race/PickupsUpdater.h"
#include "game/race/Player.h"
#include "game/race/PlayerOverHead.h"
#include "game/race/RotationTowards.h"
#include "game/race/StartMarker.h"
#include "game/race/TriggerCancel.h"
#include "game/race/Walker.h"
#include "game/race/WalkerToPosition.h"
#include "game/race/WinMarker.h"
#include "game/race/WinTrigger.h"
#include "game/screens/UIBestScorePanel.h"
#include "game/screens/UICanvasFit.h"
#include "game/screens/UICoins.h"
#include "game/screens/UIConfirmPopup.h"
#include "game/screens/UICoreGame.h"
#include "game/screens/UIDebug.h"
#include "game/screens/UIDebugToggle.h"
#include "game/screens/UIDisplayOnTouch.h"
#include "game/screens/UIGameOver.h"
#include "game/screens/UIGaugeMultiply.h"
#include "game/screens/UIHud.h"
#include "game/screens/UILevelSectionsProgression.h"
#include "game/screens/UIMainMenu.h"
#include "game/screens/UIMenu.h"
#include "game/screens/UIRootController.h"
#include "game/screens/UIScreenMusic.h"
#include "game/screens/UISection.h"
#include "game/screens/UISettings.h"
#include "game/screens/UIValueForGaugeMultiply.h"
#include "game/screens/UIVictory.h"

// Has no once-only guard of its own: a direct call runs all the registrations again, while
// RegisterContentTypes makes its call from behind a guard. A new game component needs its header
// included above and a line here, or content naming it cannot be read. The string is the key
// content uses, so changing one breaks the files that still hold the old name.
void RegisterGameTypes() {
    // The ampersand matters: the names must go into the one shared registry, not into a local copy
    // that is gone when the function returns.
    auto& r = engine::TypeRegistry::Instance();
    // RegisterAsset is for classes read from definition files, Register for components that sit on
    // scene objects. A definition file whose "$type" is "CoreDef" is read as the class CoreDef.
    r.RegisterAsset<CoreDef>("CoreDef");
    r.RegisterAsset<ProgressionDef>("ProgressionDef");
    r.RegisterAsset<MetaDef>("MetaDef");
    r.Register<CoreDefProvider>("CoreDefProvider");
    // Only the controller needs a name. The SavedData record is not listed, since a caller loads
    // the save file into a SavedData object it already has and no type has to be looked up.
    r.Register<SavedDataController>("SavedDataController");
    r.Register<AppSettings>("AppSettings");
    // Game flow: the application and core controllers and the level's score.
    r.Register<AppController>("AppController");
    r.Register<CoreController>("CoreController");
    r.Register<ScoreController>("ScoreController");
    r.Register<AnalyticsController>("AnalyticsController");
    // Level generation: sections, position generators and scatter spawners.
    r.Register<Section>("Section");
    r.Register<SectionBuilder>("SectionBuilder");
    r.Register<Transition>("Transition");
    r.Register<PositionsGrid>("PositionsGrid");
    r.Register<PositionsLineBehind>("PositionsLineBehind");
    r.Register<PositionsSpiral>("PositionsSpiral");
    r.Register<PositionsRandomCircle>("PositionsRandomCircle");
    r.Register<PositionsPoisson>("PositionsPoisson");
    r.Register<PositionsPyramidalStairs>("PositionsPyramidalStairs");
    r.Register<RandomizedPositions>("RandomizedPositions");
    // Goes through Register, so it counts as a component even though its name ends like the three
    // definition assets at the top.
    r.Register<CachedPositionsDef>("CachedPositionsDef");
    r.Register<ResetPositionsTimer>("ResetPositionsTimer");
    r.Register<PositionsDisplay>("PositionsDisplay");
    r.Register<PositionsForceCount>("PositionsForceCount");
    r.Register<SpawnAtPosition>("SpawnAtPosition");
    // Rope colours.
    r.Register<ColorRopeString>("ColorRopeString");
    r.Register<ColorListRopeString>("ColorListRopeString");
    // Cables, sockets, doors and markers.
    r.Register<OrvLumoRope>("OrvLumoRope");
    r.Register<EndRope>("EndRope");
    r.Register<NewAnchorTrigger>("NewAnchorTrigger");
    r.Register<DoorTrigger>("DoorTrigger");
    r.Register<Door>("Door");
    r.Register<TriggerCancel>("TriggerCancel");
    r.Register<StartMarker>("StartMarker");
    r.Register<WinTrigger>("WinTrigger");
    r.Register<WinMarker>("WinMarker");
    // Cable-length pickups.
    r.Register<PickupLength>("PickupLength");
    r.Register<PickupsUpdater>("PickupsUpdater");
    // Racers: character, movement, player input and the camera pieces they drive.
    r.Register<Character>("Character");
    r.Register<Walker>("Walker");
    r.Register<WalkerToPosition>("WalkerToPosition");
    r.Register<MoveToPosition>("MoveToPosition");
    r.Register<RotationTowards>("RotationTowards");
    r.Register<InputController>("InputController");
    r.Register<JoystickController>("JoystickController");
    r.Register<Player>("Player");
    r.Register<DragInput>("DragInput");
    r.Register<PlayerOverHead>("PlayerOverHead");
    r.Register<AI>("AI");
    r.Register<CamController>("CamController");
    r.Register<CameraBorder>("CameraBorder");
    r.Register<FacingCamera>("FacingCamera");
    // The debug panel: its guard and its content.
    r.Register<UIDebugToggle>("UIDebugToggle");
    r.Register<UIDebug>("UIDebug");
    // Screens: the menu base of the game's screens, the screens, their widgets, the root
    // controller, the HUD's coins.
    r.Register<UIMenu>("UIMenu");
    // Each screen needs its own line: the entry for the base UIMenu covers that one name and not
    // the classes built on it.
    r.Register<UIMainMenu>("UIMainMenu");
    r.Register<UISettings>("UISettings");
    r.Register<UICoreGame>("UICoreGame");
    r.Register<UIConfirmPopup>("UIConfirmPopup");
    r.Register<UILevelSectionsProgression>("UILevelSectionsProgression");
    r.Register<UISection>("UISection");
    r.Register<UIVictory>("UIVictory");
    r.Register<UIValueForGaugeMultiply>("UIValueForGaugeMultiply");
    r.Register<UIGaugeMultiply>("UIGaugeMultiply");
    r.Register<UIGameOver>("UIGameOver");
    r.Register<UIBestScorePanel>("UIBestScorePanel");
    r.Register<UIRootController>("UIRootController");
    r.Register<UIScreenMusic>("UIScreenMusic");
    r.Register<UICanvasFit>("UICanvasFit");
    r.Register<UIHud>("UIHud");
    r.Register<UICoins>("UICoins");
    r.Register<UIDisplayOnTouch>("UIDisplayOnTouch");
}

// The work hangs on a function-local static, whose initializer C++ runs once even if several
// threads arrive together; the others wait until it is done. If a registrar throws, the static
// stays uninitialized and the next call starts again from the first registrar. None of the
// functions called here may call RegisterContentTypes back, since re-entering the initializer is
// undefined behaviour.
void RegisterContentTypes() {
    static const bool done = [] {
        engine::RegisterCoreTypes();
        engine::RegisterAssetTypes();
        engine::RegisterPhysicsTypes();
        engine::RegisterNavTypes();
        engine::RegisterRenderTypes();
        engine::ui::RegisterUiTypes();
        engine::RegisterAudioTypes();
        lumo::RegisterLumoTypes();
        Rope::RegisterRopeTypes();
        ORV::UvelToolkit::RegisterToolkitTypes();
        ORV::RegisterOrvTypes();
        // Comes last, after the libraries the game builds on, and stays inside the guard so that
        // later calls do not repeat it.
        RegisterGameTypes();
        return true;
    }();
    (void)done;
}
