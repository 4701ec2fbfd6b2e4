#include "engine/rope/RopeCursor.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Log.h"
#include "engine/core/SceneObject.h"
#include "engine/rope/Rope.h"
#include "engine/rope/Solver.h"

namespace lumo {

bool RopeCursor::CursorSegment(const Rope& rope, int& fixedElement, int& step) const {
    const int n = rope.ParticleCount();
    if (n < 2) return false;
    float mu = std::isfinite(positionParameter) ? engine::math::Clamp01(positionParameter) : 0.f;
    int c = static_cast<int>(std::lround(mu * static_cast<float>(n - 1)));
    step = direction ? 1 : -1;
    fixedElement = direction ? std::min(c, n - 2) : std::max(c, 1);
    return true;
}

void RopeCursor::ChangeLength(float length) {
    Rope* rope = GetSceneObjectPtr() ? GetSceneObject().Find<Rope>() : nullptr;
    if (!rope || !rope->IsLoaded()) {
        engine::Log::Error("Rope cursor on {}: no loaded rope on this object", GetSceneObjectPtr() ? Name() : "");
        return;
    }
    if (!std::isfinite(length)) {
        engine::Log::Error("Rope cursor on {}: length {} is not a number; ignored", Name(), length);
        return;
    }
    if (length < 0.f) {
        engine::Log::Warning("Rope cursor on {}: length {} is negative; clamped to 0", Name(), length);
        length = 0.f;
    }
    int c = 0, step = 1;
    if (!CursorSegment(*rope, c, step)) return;
    Solver& solver = *rope->GetSolver();
    rope->RecalculateRestLength();
    const float spacing = rope->InterParticleDistance();
    float delta = length - rope->RestLength();
    // The cursor's segment: between element c and its neighbour on the `step` side.
    auto segment = [&]() { return static_cast<size_t>(step > 0 ? c : c - 1); };

    if (delta > 0.f) {
        float rest = rope->restLengths[segment()] + delta;
        const float most = spacing * (1.f + 1e-4f);
        // Growing past the spare pool takes more particles from the solver first (one over the
        // count the loop below inserts, for its rounding): a segment longer than the spacing
        // would look and pull wrong.
        if (rest > most) rope->ReserveSpares(static_cast<int>(std::ceil((rest - most) / spacing)) + 1);
        while (rest > most) {
            // The new particle sits at the cursor side's share of the current segment.
            const int lo = step > 0 ? c : c - 1;
            const int a = rope->elements[static_cast<size_t>(lo)];
            const int b = rope->elements[static_cast<size_t>(lo + 1)];
            const float along = step > 0 ? (rest - spacing) / rest : spacing / rest;
            const Vector3 p = glm::mix(solver.Position(a), solver.Position(b), along);
            const Vector3 v = glm::mix(solver.Velocity(a), solver.Velocity(b), along);
            const float before = step > 0 ? rest - spacing : spacing;
            const float after = step > 0 ? spacing : rest - spacing;
            if (!rope->InsertAfter(lo, p, v, before, after)) {
                if (!rope->work.warnedNoSpare) {
                    engine::Log::Warning("Rope {}: no spare particles left and its solver has no room for more; the cursor's segment stretches",
                                         rope->Name());
                    rope->work.warnedNoSpare = true;
                }
                break;
            }
            if (step < 0) ++c;  // a particle went in before the cursor
            rest -= spacing;
        }
        rope->restLengths[segment()] = rest;
    } else if (delta < 0.f) {
        const float remove = -delta;
        // Merge neighbours into the cursor's segment until it is long enough to give up `remove`.
        while (rope->restLengths[segment()] < remove) {
            const int neighbour = c + step;
            if (!rope->RemoveElement(neighbour)) break;
            if (step < 0) --c;
        }
        float& rest = rope->restLengths[segment()];
        if (rest < remove && length > 0.f)
            engine::Log::Warning("Rope {}: cannot shorten past the cursor; rest length kept above {}", rope->Name(), length);
        rest = std::max(0.f, rest - remove);
        // Rounding can leave a sliver of a segment; fold it into the neighbour instead.
        while (rope->restLengths[segment()] < spacing * 1e-3f && rope->RemoveElement(c + step)) {
            if (step < 0) --c;
        }
    }
    if (delta != 0.f) {
        const int changed = static_cast<int>(segment());
        ++rope->restVersion;
        if (rope->restChangedLo > rope->restChangedHi) rope->restChangedLo = rope->restChangedHi = changed;
        rope->restChangedLo = std::min(rope->restChangedLo, changed);
        rope->restChangedHi = std::max(rope->restChangedHi, changed);
    }
    rope->RecalculateRestLength();
}

}  // namespace lumo
