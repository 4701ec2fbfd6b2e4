#pragma once
// The floating joystick's maths. A touch plants the centre; dragging away gives a direction and
// a strength that grows from 0 at the dead zone to 1 at maxScreenRatio; when the finger runs
// further than outsideDeadZoneRatio from the centre, the centre is dragged along behind it.
// Distances are fractions of the screen height, read at every call.
#include "engine/core/Component.h"
#include "engine/core/Math.h"

class JoystickController : public engine::Component {
public:
    /// Direction already scaled by the strength, and the strength itself (0 to 1).
    struct Move {
        engine::Vector2 direction{0.f, 0.f};
        float ratio = 0.f;
    };

    float maxScreenRatio = 0.15f;  // distance (fraction of the screen height) at which the strength reaches 1

private:
    float deadZoneRatio = 0.02f;         // below this distance the strength is 0
    float outsideDeadZoneRatio = 0.15f;  // farthest the centre may lag behind the finger

public:
    const engine::Vector2& lastMove() const { return last; }
    /// The joystick centre, screen pixels.
    const engine::Vector2& refMouse() const { return centre; }

    /// Plants the centre at the touch; the last move goes back to zero.
    void ResetMove(engine::Vector3 screenPosition);
    /// The reading for the finger at `screenPosition` (pixels), on the current screen height.
    Move GetMove(engine::Vector3 screenPosition);
    /// The same on a screen `screenHeight` pixels high. The ratios need maxScreenRatio greater
    /// than deadZoneRatio; otherwise the strength is 1 outside the dead zone.
    Move GetMove(engine::Vector3 screenPosition, float screenHeight);

    template <class V> void Visit(V& v) {
        v("maxScreenRatio", maxScreenRatio);
        v("deadZoneRatio", deadZoneRatio);
        v("outsideDeadZoneRatio", outsideDeadZoneRatio);
    }

private:
    engine::Vector2 last{0.f, 0.f};
    engine::Vector2 centre{0.f, 0.f};
};
