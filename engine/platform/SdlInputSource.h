#pragma once
// The desktop's input source: SDL's events turned into the first touch and the back key.
//
//   - the mouse's left button is the finger;
//   - a touch screen's first finger is the finger;
//   - the left stick of the first game controller is another finger: pushing it past the dead
//     zone touches down at the screen's centre, and the touch then follows the stick, up to
//     STICK_REACH of the screen's shorter side away from the centre; letting the stick go back
//     lifts it;
//   - Escape (and the phone's back key) or the controller's B / Back button is the back key;
//   - losing the window's focus cancels a touch in progress.
// Whichever of mouse, finger and stick touches first owns the touch until it lifts.
//
// The window belongs to the renderer: the owner of the event loop hands every event to
// HandleEvent() and calls Update() once per frame (InputSystem does the latter). It also tells the
// source the screen's size in pixels; window-size events keep it current afterwards.
#include <SDL_events.h>
#include <SDL_gamecontroller.h>

#include "engine/platform/Input.h"

namespace engine {

class SdlInputSource : public InjectedInputSource {
public:
    static constexpr float STICK_DEAD_ZONE = 0.25f;  // fraction of full deflection
    static constexpr float STICK_REACH = 0.25f;      // fraction of the screen's shorter side

    SdlInputSource();
    ~SdlInputSource() override;
    SdlInputSource(const SdlInputSource&) = delete;
    SdlInputSource& operator=(const SdlInputSource&) = delete;

    /// Takes in one SDL event; events of no interest are ignored.
    void HandleEvent(const SDL_Event& event);
    /// Reads the stick, then starts the next frame.
    void Update() override;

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
    void CloseController();

    Owner owner = Owner::NONE;
    SDL_FingerID finger = 0;
    float pixelsPerPoint = 1.f;
    SDL_JoystickID controllerId = -1;   // the controller whose stick is read; -1: none
    SDL_GameController* opened = nullptr;  // opened by this source (closed on removal / destruction)
    Vector2 stick{0.f, 0.f};            // -1..1 each, y up
    bool stickMustRecentre = false;     // after a cancel, the stick touches again only from rest
};

}  // namespace engine
