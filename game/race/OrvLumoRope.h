#pragma once
// One laid cable: the game's wrapper around a rope of the lumo layer. A racer creates a fresh
// cable from its cable template each time it takes a socket, lays it with Init, pins it between
// itself and the socket with Pin and lets go of it with LoseFirstConstraint; the socket then
// reels the abandoned cable in and destroys it. A cable handed to a door socket is re-pinned
// between the door socket and the racer's previous socket.
//
// Particle order: particle 0 (the first solver index of the rope) is the racer-side end (the
// end in the door while plugged); the last active blueprint particle is the socket-side end.
// Pin leaves one batch in the pin container, in this order: 0 racer-side end to the first
// anchor, 1 socket-side end to the socket, 2 racer-side end to the plug (when there is one).
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "engine/core/Math.h"
#include "engine/core/Object.h"
#include "engine/render/MeshRenderer.h"
#include "engine/rope/ColliderWrapper.h"
#include "engine/rope/Rope.h"
#include "engine/rope/RopeBlueprint.h"
#include "engine/rope/RopeCursor.h"
#include "engine/rope/RopeTube.h"
#include "engine/rope/Solver.h"  // lumo::Rope::GetSolver needs the complete type
#include "game/core/CoreBehaviour.h"
#include "game/race/ColorRopeString.h"
#include "game/race/EndRope.h"

class OrvLumoRope : public CoreBehaviour {
public:
    engine::Ref<lumo::Rope> rope;                      // the simulated rope (template)
    engine::Ref<lumo::RopeCursor> cursor;              // added to the rope's object by Init
    engine::Ref<lumo::RopeBlueprint> blueprintBase;    // the asset every cable copies
    std::unique_ptr<lumo::RopeBlueprint> blueprint;    // this cable's own copy, rebuilt by Init
    std::vector<engine::Ref<engine::MeshRenderer>> meshRenderers;  // show the cable material
    engine::Ref<ColorRopeString> colorRopeString;      // a second coloured piece of the cable
    std::string color;                                 // the cable's colour name, set by Init
    engine::Ref<EndRope> endRope;                      // the plug; may be empty
    engine::Ref<lumo::RopeTube> ropeExtrudedRenderer;  // the drawn tube; the racer drives its thickness

    OrvLumoRope() = default;
    /// A template copy: every field but the blueprint copy, which each cable makes in Init.
    OrvLumoRope(const OrvLumoRope& other);
    ~OrvLumoRope() override;

    /// Paints meshRenderers with the material `type` selects of the cable's colour.
    void SetMat(RopeColors::Type type);

    /// Lays the cable: a fresh copy of blueprintBase with one control point per entry of
    /// `path`, all at path[0] (so the laid cable has zero rest length; only the count of points
    /// matters), generated at once and loaded into the solver above `rope`. Paints the cable in
    /// `color`. An empty path, a missing rope or blueprint logs an error and lays nothing.
    void Init(std::span<const engine::Vector3> path, const std::string& colorName);

    /// Replaces every pin by one batch: particle 0 on `firstAnchor` at `firstAnchorOffset`, the
    /// last active particle on `attachTo` at `anchorOffset`, and, with a plug, particle 0 on the
    /// plug's collider at `firstAnchorOffset` after moving the plug onto `firstAnchor`. All pins
    /// are rigid and unbreakable. Needs a laid cable (logs an error otherwise).
    void Pin(lumo::ColliderWrapper* firstAnchor, const engine::Vector3& firstAnchorOffset, lumo::ColliderWrapper* attachTo,
             const engine::Vector3& anchorOffset);

    /// Deactivates pin 0 of batch 0 (the racer-side end after a Pin): the cable comes free of
    /// what held that end; the socket end and the plug stay pinned. Without a batch: nothing.
    void LoseFirstConstraint();

    /// Appends to batch 0 a pin of particle 0 on `firstAnchor` at `firstAnchorOffset`, leaving
    /// the batch's active count as it is (the pin does not act). Its caller follows it with a
    /// Pin, which rebuilds the container. Without a batch: a warning and nothing else.
    void RemoveFirstConstraintAndAddConstraint(lumo::ColliderWrapper* firstAnchor, const engine::Vector3& firstAnchorOffset);

    /// Makes the rest length `length` world units through the cursor (from its position
    /// parameter, in its direction). Without a cursor (cable not laid) a warning, nothing else.
    void ChangeLength(float length);
    /// Rest length of the rope (sum of rest distances of the active particles); 0 when unlaid.
    float RestLength() const;

    template <class V> void Visit(V& v) {
        v("rope", rope);
        v("cursor", cursor);
        v("blueprintBase", blueprintBase);
        v("meshRenderers", meshRenderers);
        v("colorRopeString", colorRopeString);
        v("color", color);
        v("endRope", endRope);
        v("ropeExtrudedRenderer", ropeExtrudedRenderer);
    }

private:
    static void AddRigidPin(lumo::PinBatch& batch, int solverIndex, lumo::ColliderWrapper* to, const engine::Vector3& offset);
};
