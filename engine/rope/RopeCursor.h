#pragma once
// The point at which a rope gains or loses length. Sits on the rope's object. Growing splits the
// segment at the cursor with spare particles (each new segment gets the blueprint's spacing, the
// cursor's own segment keeps the remainder); shrinking shortens that segment and takes particles
// out next to the cursor. Particles away from the cursor keep their places and rest distances;
// the rope's two ends are never removed.
#include "engine/core/Component.h"

namespace lumo {

class Rope;

class RopeCursor : public engine::Component {
public:
    /// Where the cursor sits along the rope: 0 = particle 0's end, 1 = the other end.
    float positionParameter = 0.f;
    /// True: length is added / removed on the side towards the rope's far end.
    bool direction = true;

    void SetPositionParameter(float mu) { positionParameter = mu; }
    void SetDirection(bool towardsEnd) { direction = towardsEnd; }

    /// Makes the rope's rest length `length` world units. Negative: clamped to 0 with a warning;
    /// not a number: ignored with an error. Growing past the rope's spare particles takes more
    /// from the solver (Rope::ReserveSpares: this call then allocates); only when the solver has
    /// no room either does the cursor's segment grow past the spacing (warned once per rope), so
    /// the rest length still becomes `length`.
    void ChangeLength(float length);

    template <class V> void Visit(V& v) {
        v("positionParameter", positionParameter);
        v("direction", direction);
    }

private:
    /// Element index of the cursor's fixed side and of its moving neighbour (+1 or -1).
    bool CursorSegment(const Rope& rope, int& fixedElement, int& step) const;
};

}  // namespace lumo
