#pragma once
// One playable stretch of course: the component on the root of a section template. The core
// controller creates the section at the world origin and sets it up once with the level's
// generator: the builder composes it from parts, then the section gathers its elimination steps,
// its end position and its pickups, lets its scatter spawners dress it, tells each pickup group
// how many racers it serves and builds the navigation mesh the computer racers walk on.
//
// The course runs along growing world z: start part, transition to three racers (an elimination
// step), transition to two racers (another), win part. Stretches of course are compared by z.
//
// During play the section refreshes its pickup list at most once per second, and spreads pickup
// colours over a stretch of its length when the core controller asks.
#include <cstdint>
#include <span>
#include <vector>

#include "Toolkit/RandomGenerator.h"
#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/core/Object.h"
#include "engine/core/Transform.h"
#include "engine/nav/NavMeshSurface.h"
#include "game/core/CoreDef.h"
#include "game/levels/SectionBuilder.h"
#include "game/levels/Transition.h"
#include "game/race/CameraBorder.h"
#include "game/race/NewAnchorTrigger.h"
#include "game/race/PickupLength.h"
#include "game/race/StartMarker.h"

class Section : public engine::Component {
public:
    /// The sockets of one elimination step; their count is the number of racers that get through.
    struct EliminationStep {
        std::vector<engine::Ref<NewAnchorTrigger>> anchors;
        template <class V> void Visit(V& v) { v("anchors", anchors); }
    };

    /// Layers whose collider geometry makes the walkable navigation mesh.
    static constexpr const char* NAV_LAYERS[] = {"Ground", "PathFindingPath"};

    std::int32_t difficulty = 0;  // compared with the difficulties drawn from a level's pools
    // Factor on the opponents' top speeds here: a course whose cables run short slows them less
    // than the player, one with long open runs more, so one setting does not fit every section.
    float opponentSpeedRatio = 1.f;

private:
    engine::Ref<engine::NavMeshSurface> navMesh;  // added and built by Setup

public:
    engine::Ref<SectionBuilder> builder;          // set in the template
    engine::Ref<engine::Transform> endPosition;   // the WinMarker's transform, found by Setup
    engine::Ref<engine::Transform> startPosition; // parent of the start markers, set in the template

private:
    std::int32_t testRepeatCount = 5;  // authoring tools only

public:
    engine::Ref<CameraBorder> cameraBorder;          // the camera rig's limits on this section
    std::vector<engine::Ref<PickupLength>> pickups;  // every active pickup below the section
    std::vector<EliminationStep> eliminationSteps;   // in course order; index = socket step number

    /// Set-up, once, right after the section was created: builds the parts (the section's first
    /// draws), gathers the elimination steps, the end position and the pickups, runs every active
    /// scatter spawner below (their draws follow the builder's), initialises every active pickup
    /// group with the number of racers expected at its z, and builds the navigation mesh from the
    /// colliders of the section's children on NAV_LAYERS (synchronous: the costliest step of a
    /// warm-up). False, with an error naming the section, when there is no builder, the builder
    /// cannot build, or the parts bring no active WinMarker (no end position); set-up then stops
    /// there. Nothing of `def` is read here: the parts find the game definition themselves.
    bool Setup(const CoreDef* def, ORV::UvelToolkit::RandomGenerator& random);

    /// Every active StartMarker at or below startPosition, depth first (empty, with an error,
    /// when startPosition is not set).
    std::vector<StartMarker*> GetStartPositions() const;
    /// The transition to three if built, else the transition to two (may be null).
    Transition* GetFirstTransitionOrNull() const;
    /// The transition after `transition` along the course, or null (also for a null argument).
    Transition* GetNextTransition(const Transition* transition) const;

    /// For every active pickup group below the section whose world z lies in [minMaxZ.x,
    /// minMaxZ.y] (both ends included; infinite bounds allowed), in scene order: one SpawnColors
    /// per colour of `colors`, in list order. Null entries are skipped.
    void SpawnColors(std::span<const RopeColors* const> colors, engine::Vector2 minMaxZ);

    /// The navigation-mesh surface built by Setup (null before).
    engine::NavMeshSurface* NavMesh() const { return navMesh.Get(); }
    std::int32_t TestRepeatCount() const { return testRepeatCount; }

    template <class V> void Visit(V& v) {
        v("difficulty", difficulty);
        v("navMesh", navMesh);
        v("builder", builder);
        v("endPosition", endPosition);
        v("startPosition", startPosition);
        v("testRepeatCount", testRepeatCount);
        v("cameraBorder", cameraBorder);
        v("pickups", pickups);
        v("eliminationSteps", eliminationSteps);
        v("opponentSpeedRatio", opponentSpeedRatio);
    }

protected:
    void OnFrame() override;  // refreshes `pickups`, at most once per second of game time

private:
    void RefreshPickups();

    double timeToUpdatePickups = 0.0;  // game time (s) of the next refresh of `pickups`
    std::vector<PickupLength*> pickupScratch;  // reused by every refresh: no steady allocation
};
