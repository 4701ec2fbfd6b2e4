/*
 * Turns SDL events into a single touch plus back, submit and focus-step calls on the
 * InjectedInputSource base. Mouse, finger, key and button events act at once in HandleEvent, while
 * stick events only store a deflection that Update turns into a touch or a focus step before it
 * runs the base's Update. Both share `owner`, which lets one device at a time drive the touch: a
 * device claims it only when it is NONE, and motion or release from a device that is not the owner
 * is dropped. Controller events are filtered by `controllerId`, which is -1 until a controller is
 * opened or adopted.
 */
#include "engine/platform/SdlInputSource.h"

#include <SDL.h>

#include <algorithm>
#include <cmath>

namespace engine {

SdlInputSource::SdlInputSource() = default;

SdlInputSource::~SdlInputSource() {
    // The controller is closed while the subsystem is still up, because CloseController skips the
    // close once SDL reports it down. SDL counts subsystem starts, so the quit must pair with this
    // source's own successful start.
    CloseController();
    if (startedControllers) SDL_QuitSubSystem(SDL_INIT_GAMECONTROLLER);
}

bool SdlInputSource::StartControllers(std::string* error) {
    // A repeated call must not raise SDL's start count, since the destructor quits once. After a
    // failure the flag stays false, so a later call tries again.
    if (startedControllers) return true;
    if (SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER) != 0) {
        if (error) *error = SDL_GetError();
        return false;
    }
    // Controllers plugged in before the start are announced by device-added events too.
    startedControllers = true;
    return true;
}

void SdlInputSource::SetScreenSize(Vector2 pixels, float pixelsPerPoint_) {
    InjectedInputSource::SetScreenSize(pixels);
    // A zero scale would put every mouse position in one corner, so anything not above 0 falls
    // back to 1.
    pixelsPerPoint = pixelsPerPoint_ > 0.f ? pixelsPerPoint_ : 1.f;
}

// With a scale of 2 on a screen 1200 pixels high, window point (100, 50) becomes (200, 1200 - 100)
// = (200, 1100).
Vector2 SdlInputSource::FromWindow(float x, float y) const {
    // SDL counts from the top-left corner; the game from the bottom-left.
    return {x * pixelsPerPoint, ScreenSize().y - y * pixelsPerPoint};
}

// SDL gives finger positions as fractions of the window, so `pixelsPerPoint` plays no part: on
// 1000 by 800, (0.25, 0.25) becomes (250, 600).
Vector2 SdlInputSource::FromNormalised(float x, float y) const {
    Vector2 size = ScreenSize();
    return {x * size.x, (1.f - y) * size.y};
}

Vector2 SdlInputSource::StickPosition() const {
    Vector2 size = ScreenSize();
    // Both axes scale by the height, so a push reaches as far sideways as upwards. On 1920 by 1080
    // a full push to the right gives x = 960 + 0.14 * 1080 = 1111.2 and y = 540.
    return size * 0.5f + stick * (STICK_REACH * size.y);
}

void SdlInputSource::ReleaseOwner(Owner from) {
    if (owner != from) return;
    owner = Owner::NONE;
}

void SdlInputSource::OpenController(int deviceIndex) {
    // A controller already followed is kept. `deviceIndex` is a position in SDL's current list and
    // can shift as devices come and go, so the instance id is stored below for matching later
    // events.
    if (controllerId >= 0 || SDL_WasInit(SDL_INIT_GAMECONTROLLER) == 0) return;
    SDL_GameController* c = SDL_GameControllerOpen(deviceIndex);
    if (!c) return;
    opened = c;
    controllerId = SDL_JoystickInstanceID(SDL_GameControllerGetJoystick(c));
    stick = {0.f, 0.f};
}

void SdlInputSource::OpenNextController() {
    if (SDL_WasInit(SDL_INIT_GAMECONTROLLER) == 0) return;
    // A device that fails to open leaves `controllerId` at -1, so the loop goes on to the next
    // index.
    for (int i = 0, n = SDL_NumJoysticks(); i < n && controllerId < 0; ++i)
        if (SDL_IsGameController(i)) OpenController(i);
}

bool SdlInputSource::Follows(SDL_JoystickID which) {
    // Adoption leaves `opened` null, so CloseController later forgets this controller without
    // closing it.
    if (controllerId < 0) controllerId = which;  // a controller opened elsewhere
    return which == controllerId;
}

void SdlInputSource::CloseController() {
    // After SDL shut its controllers down the handle is gone; only close one SDL still knows.
    if (opened && SDL_WasInit(SDL_INIT_GAMECONTROLLER) != 0 && SDL_GameControllerFromInstanceID(controllerId) == opened)
        SDL_GameControllerClose(opened);
    // Reset even when nothing was closed, so another controller can be followed and the old
    // deflection does not linger.
    opened = nullptr;
    controllerId = -1;
    stick = {0.f, 0.f};
}

void SdlInputSource::HandleEvent(const SDL_Event& event) {
    switch (event.type) {
        case SDL_MOUSEBUTTONDOWN:
            // Mouse events that SDL makes up from touches would count the finger twice.
            if (event.button.which == SDL_TOUCH_MOUSEID || event.button.button != SDL_BUTTON_LEFT) break;
            if (owner == Owner::NONE) {
                owner = Owner::MOUSE;
                Press(FromWindow(static_cast<float>(event.button.x), static_cast<float>(event.button.y)));
            }
            break;
        case SDL_MOUSEMOTION:
            if (event.motion.which == SDL_TOUCH_MOUSEID || owner != Owner::MOUSE) break;
            MoveTo(FromWindow(static_cast<float>(event.motion.x), static_cast<float>(event.motion.y)));
            break;
        case SDL_MOUSEBUTTONUP:
            if (event.button.which == SDL_TOUCH_MOUSEID || event.button.button != SDL_BUTTON_LEFT || owner != Owner::MOUSE) break;
            Release(FromWindow(static_cast<float>(event.button.x), static_cast<float>(event.button.y)));
            ReleaseOwner(Owner::MOUSE);
            break;

        case SDL_FINGERDOWN:
            // Touches that SDL makes up from the mouse would count a click twice. A second finger
            // is ignored while the first is down, and its motion stays ignored after the first
            // lifts, because only a new finger-down claims the touch.
            if (event.tfinger.touchId == SDL_MOUSE_TOUCHID || owner != Owner::NONE) break;
            owner = Owner::FINGER;
            finger = event.tfinger.fingerId;
            Press(FromNormalised(event.tfinger.x, event.tfinger.y));
            break;
        case SDL_FINGERMOTION:
            if (owner != Owner::FINGER || event.tfinger.fingerId != finger) break;
            MoveTo(FromNormalised(event.tfinger.x, event.tfinger.y));
            break;
        case SDL_FINGERUP:
            if (owner != Owner::FINGER || event.tfinger.fingerId != finger) break;
            Release(FromNormalised(event.tfinger.x, event.tfinger.y));
            ReleaseOwner(Owner::FINGER);
            break;

        case SDL_KEYDOWN:
        case SDL_KEYUP:
            // A held key sends repeated key-downs; skipping them gives one PressBack per physical
            // press.
            if (event.key.repeat) break;
            if (event.key.keysym.sym == SDLK_ESCAPE || event.key.keysym.sym == SDLK_AC_BACK) {
                if (event.type == SDL_KEYDOWN) PressBack();
                else ReleaseBack();
            }
            break;

        // Here `which` is a device index, but in the removal event below it is an instance id,
        // which is why only that one is compared with `controllerId`.
        case SDL_CONTROLLERDEVICEADDED: OpenController(event.cdevice.which); break;
        case SDL_CONTROLLERDEVICEREMOVED:
            if (event.cdevice.which != controllerId) break;
            CloseController();
            // The touch ends with its controller, so a replacement's stick has to start a new one.
            if (owner == Owner::STICK) {
                Release();
                owner = Owner::NONE;
            }
            OpenNextController();  // another one still plugged in takes over
            break;
        case SDL_CONTROLLERAXISMOTION: {
            if (!Follows(event.caxis.which)) break;
            // Axis values run from -32768 to 32767, so the negative end comes out just below -1
            // without the clamp.
            const float v = std::clamp(static_cast<float>(event.caxis.value) / 32767.f, -1.f, 1.f);
            if (event.caxis.axis == SDL_CONTROLLER_AXIS_LEFTX) stick.x = v;
            else if (event.caxis.axis == SDL_CONTROLLER_AXIS_LEFTY) stick.y = -v;  // SDL's y points down
            break;
        }
        case SDL_CONTROLLERBUTTONDOWN:
        case SDL_CONTROLLERBUTTONUP: {
            if (!Follows(event.cbutton.which)) break;
            const bool down = event.type == SDL_CONTROLLERBUTTONDOWN;
            switch (event.cbutton.button) {
                case SDL_CONTROLLER_BUTTON_B:
                case SDL_CONTROLLER_BUTTON_BACK:
                    if (down) PressBack();
                    else ReleaseBack();
                    break;
                case SDL_CONTROLLER_BUTTON_A:
                    if (down) PressSubmit();
                    break;
                // The focus steps on the press; y up, as the screen's positions.
                case SDL_CONTROLLER_BUTTON_DPAD_UP: if (down) Navigate(0, 1); break;
                case SDL_CONTROLLER_BUTTON_DPAD_DOWN: if (down) Navigate(0, -1); break;
                case SDL_CONTROLLER_BUTTON_DPAD_LEFT: if (down) Navigate(-1, 0); break;
                case SDL_CONTROLLER_BUTTON_DPAD_RIGHT: if (down) Navigate(1, 0); break;
                default: break;
            }
            break;
        }

        case SDL_WINDOWEVENT:
            if (event.window.event == SDL_WINDOWEVENT_SIZE_CHANGED) {
                // The event gives window units, hence the scaling. The base's method is named
                // explicitly because this class's own would reset `pixelsPerPoint` to its default
                // of 1.
                InjectedInputSource::SetScreenSize(
                    Vector2{static_cast<float>(event.window.data1), static_cast<float>(event.window.data2)} * pixelsPerPoint);
            } else if (event.window.event == SDL_WINDOWEVENT_FOCUS_LOST && owner != Owner::NONE) {
                // Without this, a stick still held over would touch down again at the next Update.
                if (owner == Owner::STICK) stickMustRecentre = true;
                Cancel();
                owner = Owner::NONE;
            }
            break;
        default: break;
    }
}

void SdlInputSource::Update() {
    const float deflection = glm::length(stick);
    // A push of the stick steps the focus once, along its main axis.
    if (deflection < STICK_STEP_REARM) stickStepArmed = true;
    // The gap between the two thresholds absorbs jitter: a stick wobbling between 0.55 and 0.65
    // steps once, since only falling below 0.3 arms it again.
    if (stickStepArmed && deflection > STICK_STEP) {
        stickStepArmed = false;
        // The horizontal axis wins a tie: (0.5, 0.5) has length 0.71 and steps right.
        if (std::abs(stick.x) >= std::abs(stick.y)) Navigate(stick.x > 0.f ? 1 : -1, 0, true);
        else Navigate(0, stick.y > 0.f ? 1 : -1, true);
    }

    const bool deflected = deflection > STICK_DEAD_ZONE;
    if (!deflected) stickMustRecentre = false;
    if (deflected && !stickMustRecentre) {
        // A stick pushed while the mouse or a finger holds the touch waits here, and takes over at
        // the first Update after that touch lifts if it is still deflected.
        if (owner == Owner::NONE) {
            owner = Owner::STICK;
            Press(ScreenSize() * 0.5f, true);  // touches down at the centre, then follows the stick
        }
        if (owner == Owner::STICK) MoveTo(StickPosition());
    } else if (owner == Owner::STICK) {
        Release();
        owner = Owner::NONE;
    }
    InjectedInputSource::Update();
}

}  // namespace engine
