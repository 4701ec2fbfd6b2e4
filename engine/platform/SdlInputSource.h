#pragma once
// The desktop's input source: SDL's events turned into the first touch and the back key.
//
//   - the mouse's left button is the finger;
//   - a touch screen's first finger is the finger;
//   - the left stick of the first game controller is another finger: pushing it past the dead
//     zone touches down at the screen's centre, and the touch then follows the stick, up to
//     STICK_REACH of the screen's height away from the centre; letting the stick go back lifts
//     it. The touch says `fromStick`;
//   - the controller's d-pad steps the focus between the screen's buttons, and so does a push of
//     the stick past STICK_STEP (one step per push: it must come back under STICK_STEP_REARM
//     first); its south button (A) presses the focused button;
//   - Escape (and the phone's back key) or the controller's east (B) or Back button is the back
//     key;
//   - losing the window's focus cancels a touch in progress.
// Whichever of mouse, finger and stick touches first owns the touch until it lifts.
//
// The window belongs to the renderer: the owner of the event loop hands every event to
// HandleEvent() and calls Update() once per frame (InputSystem does the latter). It also tells the
// source the screen's size in pixels; window-size events keep it current afterwards.
//
// Controllers come and go: StartControllers() starts SDL's controller subsystem, which then
// announces every controller already plugged in and each one plugged in later; the source
// follows one controller at a time and, when it is unplugged, takes the next one still there.
#include <SDL_events.h>
#include <SDL_gamecontroller.h>

#include <string>

#include "engine/platform/Input.h"

namespace engine {

class SdlInputSource : public InjectedInputSource {
public:
    static constexpr float STICK_DEAD_ZONE = 0.25f;  // fraction of full deflection
    // Fraction of the screen's height, the unit of the game's floating joystick: the racer's
    // joystick reaches full strength short of it and drags its centre along only beyond it, so
    // a full push runs at full speed and letting go stops at once.
    static constexpr float STICK_REACH = 0.14f;
    static constexpr float STICK_STEP = 0.6f;        // deflection of a push that steps the focus
    static constexpr float STICK_STEP_REARM = 0.3f;  // deflection under which the next push counts

    SdlInputSource();
    ~SdlInputSource() override;
    SdlInputSource(const SdlInputSource&) = delete;
    SdlInputSource& operator=(const SdlInputSource&) = delete;

    /// Takes in one SDL event; events of no interest are ignored.
    void HandleEvent(const SDL_Event& event);
    /// Reads the stick, then starts the next frame.
    void Update() override;

    /// Starts SDL's game-controller subsystem (once; it stops with the source). False with SDL's
    /// reason in `error` when it cannot start: play goes on without controllers.
    bool StartControllers(std::string* error = nullptr);
    /// The instance id of the controller followed, or -1.
    SDL_JoystickID ControllerId() const { return controllerId; }

    /// The screen in pixels and how many pixels one window unit (SDL's mouse coordinates) is:
    /// more than 1 on high-density screens.
    void SetScreenSize(Vector2 pixels, float pixelsPerPoint = 1.f);

private:
    enum class Owner { NONE, MOUSE, FINGER, STICK };

    Vector2 FromWindow(float x, float y) const;
    Vector2 FromNormalised(float x, float y) const;
    Vector2 StickPosition() const;
    void ReleaseOwner(Owner from);
    void OpenController(int deviceIndex);
    void OpenNextController();
    void CloseController();
    /// Whether an event of controller `which` is for this source; adopts a controller opened
    /// elsewhere when none is followed.
    bool Follows(SDL_JoystickID which);

    Owner owner = Owner::NONE;
    SDL_FingerID finger = 0;
    float pixelsPerPoint = 1.f;
    SDL_JoystickID controllerId = -1;   // the controller whose stick is read; -1: none
    SDL_GameController* opened = nullptr;  // opened by this source (closed on removal / destruction)
    Vector2 stick{0.f, 0.f};            // -1..1 each, y up
    bool stickMustRecentre = false;     // after a cancel, the stick touches again only from rest
    bool stickStepArmed = true;         // the stick came back near rest since its last focus step
    bool startedControllers = false;    // this source started SDL's controller subsystem
};

}  // namespace engine
