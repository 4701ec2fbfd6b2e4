#pragma once
// An alternative receiver of the player's touch that drags an object over a plane (the ground
// by default) instead of steering: the object goes where the camera's ray through the finger
// meets the plane.
#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/core/Object.h"
#include "engine/core/Transform.h"
#include "game/race/IInputsListener.h"

class DragInput : public engine::Component, public IInputsListener {
public:
    /// A plane through `point` with `normal`.
    struct Plane {
        engine::Vector3 normal{0.f, 1.f, 0.f};
        engine::Vector3 point{0.f, 0.f, 0.f};
        template <class V> void Visit(V& v) {
            v("normal", normal);
            v("point", point);
        }
    };

    void InputDown(engine::Vector3 screenPosition) override { Place(screenPosition); }
    void InputMove(engine::Vector3 screenPosition) override { Place(screenPosition); }
    void InputUp() override {}
    void InputCancel() override {}

    engine::Transform* ToMove() const { return toMove.Get(); }
    void SetToMove(engine::Transform* t) { toMove = t; }

    /// Where `ray` meets the plane through `point` with `normal`; (0, 0, 0) when it misses
    /// (parallel, or the plane behind the ray's origin).
    static engine::Vector3 PointOnPlane(const engine::Ray& ray, const Plane& plane);

    template <class V> void Visit(V& v) {
        v("p", p);
        v("toMove", toMove);
    }

private:
    /// Places toMove under the finger, through the main camera; nothing without either.
    void Place(engine::Vector3 screenPosition);

    Plane p;  // horizontal through the origin unless the scene says otherwise
    engine::Ref<engine::Transform> toMove;
};
