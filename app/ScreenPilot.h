#pragma once
// Presses the screens' buttons for --autoplay as a player would: it taps, through the injected
// input source and the event system, the middle of the button the screen in front offers. The
// buttons are found through the screens' own fields (the root controller's slots, then each
// screen's button fields), never by name, and a button is tapped only once it has stood on the
// screen, active and interactable, for SETTLE seconds of real time (the show animations have
// played).
//
// What it presses, the first that applies:
//   a video placeholder (development mode)  -> its finish button once it shows
//   the quit question                        -> "no"
//   the settings                             -> the sound switch once, then close
//   victory                                  -> the multiplier gauge's button when offered and
//                                               chosen, else collect (tapped twice, quickly: a
//                                               hasty player's double tap), or continue
//   game over                                -> revive when offered, else retry
//   main menu                                -> now and then the settings first, then play
//   a race                                   -> now and then the quit button, a few seconds in
//                                               (the racer's finger lifts first)
// "Now and then" is drawn from a generator seeded with --seed, so a run repeats exactly; the
// first visit to the menu, the first race and the first gauge offered always take the detour,
// so every run has them.
// Each tap is logged at information level with the button's name. A button that is still the one
// wanted after MAX_TAPS taps never responds (nothing wired to it, something invisible in front of
// it): the pilot gives up on it, logs an error and reports it to the level recorder as the
// level's "error", so a run never hangs on a dead screen.
#include <cstdint>
#include <random>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/core/Object.h"

class UIMenu;
class UIRootController;

namespace engine {
class InjectedInputSource;
namespace ui {
class Selectable;
}
}  // namespace engine

namespace ORV::UvelToolkit::UI {
class UIMenusController;
}
namespace ORV::UvelToolkit::Ads {
class UIFakeVideoAd;
}

namespace app {

class Autopilot;
class LevelRecorder;

class ScreenPilot : public engine::Component {
public:
    static constexpr float SETTLE = 0.6f;        // real seconds a button stands before it is tapped
    static constexpr float RETAP = 1.f;          // real seconds before a tap that changed nothing is tried again
    static constexpr float DOUBLE_TAP = 0.15f;   // real seconds between the two taps on collect
    static constexpr float GAUGE_WAIT = 1.5f;    // most real seconds waited before the gauge is stopped
    static constexpr float STUCK = 15.f;         // real seconds a multiplied victory may take to leave
    static constexpr float SETTINGS_CHANCE = 0.3f;  // of a visit to the main menu
    static constexpr float QUIT_CHANCE = 0.3f;      // of a race
    static constexpr float MULTIPLY_CHANCE = 0.5f;  // of a victory that offers the gauge
    static constexpr int MAX_TAPS = 5;           // taps on one button that change nothing before giving up

    ScreenPilot() = default;
    ScreenPilot(const ScreenPilot&) = delete;

    /// The source the taps are fed to (not owned; it outlives the scene).
    void SetInput(engine::InjectedInputSource* source) { input = source; }
    /// The racer's pilot, whose finger is lifted while a button is pressed during a race.
    void SetRacePilot(Autopilot* pilot);
    /// Where a button that never responds is reported; may be null (then it is only logged).
    void SetRecorder(LevelRecorder* levels);
    void SetSeed(std::uint32_t seed) { random.seed(seed); }
    /// False: races are left alone (no quit question asked during them); the draws stay the same,
    /// so the rest of the run repeats. For measuring races without a screen's taps in them.
    void SetQuitDuringRaces(bool quit) { quitDuringRaces = quit; }

    /// Screen point (pixels, origin bottom-left) of the middle of `widget`'s rectangle.
    static engine::Vector2 ScreenPoint(engine::Component& widget);

protected:
    void OnFrame() override;

private:
    bool Bind();
    bool Shown(const UIMenu* menu) const;
    bool Chance(float p) { return std::uniform_real_distribution<float>(0.f, 1.f)(random) < p; }
    /// The button the screens offer now, or null; may ask the racer's finger to lift.
    engine::ui::Selectable* Wanted();
    engine::ui::Selectable* FromVictory();
    engine::ui::Selectable* FromGameOver();
    engine::ui::Selectable* FromMainMenu();
    engine::ui::Selectable* FromRace();

    engine::InjectedInputSource* input = nullptr;
    engine::Ref<Autopilot> racePilot;
    engine::Ref<LevelRecorder> recorder;
    engine::Ref<UIRootController> root;
    engine::Ref<ORV::UvelToolkit::UI::UIMenusController> menus;
    std::mt19937 random{1};

    engine::Ref<engine::ui::Selectable> wanted;  // the button waited for
    double wantedSince = 0.0;                    // real time it became the one
    double tappedAt = -1e9;                      // real time of the last tap on it
    int taps = 0;                                // taps on the wanted button so far
    engine::Ref<engine::ui::Selectable> givenUp; // the last button that never responded: left alone

    // Choices made once per showing, recognised by the screens' showing counts.
    unsigned menuShowing = 0, victoryShowing = 0, raceShowing = 0;
    int menuVisits = 0, races = 0, gaugesOffered = 0;  // showings seen by the pilot
    bool openSettings = false, settingsOpened = false, soundToggled = false;
    bool multiply = false, multiplyChosen = false;
    double multiplyFrom = 0.0;       // real time from which the gauge may be stopped
    double multiplyTappedAt = -1.0;  // real time of the tap on the gauge; negative: none
    bool holdRacer = false;          // this frame's button is pressed during the race
    std::vector<ORV::UvelToolkit::Ads::UIFakeVideoAd*> ads;             // scratch of the look-up
    std::vector<engine::Ref<ORV::UvelToolkit::Ads::UIFakeVideoAd>> adRefs;  // what it found last
    int framesToAdLookUp = 0;
    static constexpr int AD_LOOK_UP_FRAMES = 10;  // a sixth of a second at 60 frames a second
    bool quitThisRace = false;
    bool quitDuringRaces = true;
    double quitAt = 0.0;  // game time in the race at which the quit button is pressed
};

}  // namespace app
