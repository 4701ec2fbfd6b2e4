#pragma once
// Composes a section from interchangeable parts at set-up: one start part, up to two transitions
// (the elimination steps: to three racers, then to two), one win part, and one pickup part per
// pickup slot. For each slot the template lists the eligible part templates and the builder draws
// one per slot with the level's generator, so the same seed gives the same parts.
//
// Order of the random draws (part of the contract: it decides which parts a seed gives):
// start part, transition to three, transition to two, win part, then each pickup slot in list
// order. A list of one template makes no draw; an empty transition list makes none either (the
// step is then absent).
//
// The builder also records, for each stretch of the course (start, then each transition, in
// course order), the world z at which it begins and the sockets it offers; the section asks it
// how many racers can still be in the race at a given z.
#include <cstdint>
#include <string>
#include <vector>

#include "Toolkit/RandomGenerator.h"
#include "engine/core/Component.h"
#include "engine/core/Object.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Transform.h"
#include "game/levels/Transition.h"
#include "game/race/NewAnchorTrigger.h"

class SectionBuilder : public engine::Component {
public:
    /// One stretch of the course: where it begins (world z) and the sockets it offers.
    struct AnchorsAtZ {
        float z = 0.f;
        std::vector<engine::Ref<NewAnchorTrigger>> anchors;

        template <class V> void Visit(V& v) {
            v("z", z);
            v("anchors", anchors);
        }
    };

private:
    // Set in the template.
    std::vector<engine::Ref<engine::SceneObject>> elligibleStarts;
    std::vector<engine::Ref<Transition>> elligibleTransitionsTo3;  // may be empty
    std::vector<engine::Ref<Transition>> elligibleTransitionsTo2;  // may be empty
    std::vector<engine::Ref<engine::SceneObject>> elligibleWin;
    std::vector<engine::Ref<engine::SceneObject>> elligiblePartPickups;
    engine::Ref<engine::Transform> positionStart;
    engine::Ref<engine::Transform> positionTransitionTo3;  // may be absent
    engine::Ref<engine::Transform> positionTransitionTo2;  // may be absent
    engine::Ref<engine::Transform> positionWin;
    std::vector<engine::Ref<engine::Transform>> positionPickups;  // one anchor point per slot

public:
    // Set by Build.
    engine::Ref<Transition> transition_to_3;  // empty when the section has no such step
    engine::Ref<Transition> transition_to_2;

private:
    std::vector<AnchorsAtZ> anchorsAfterPositionZ;

public:
    /// Removes the parts of an earlier build, then creates one part per slot (draws in the order
    /// above), numbers the transitions' sockets (0 for the first transition present, 1 for the
    /// second) and records the stretches. Synchronous.
    ///
    /// The template is checked first: an empty start, win or (with pickup slots) pickup-part list,
    /// an empty entry in any list, or a missing anchor point for a slot that is to be filled is
    /// logged at error level, naming this object's place in the scene and the field, and nothing
    /// is drawn, removed or built; false is returned. False too when a part cannot be created.
    bool Build(ORV::UvelToolkit::RandomGenerator& random);
    /// Build with a new clock-seeded generator (authoring tools).
    bool BuildForEditor();

    /// The socket count of the stretch in which `z` lies: the first stretch always counts, every
    /// later one whose start is at or before `z` replaces it. 0 before any build.
    std::int32_t GetNbParticipantsAtZ(float z) const;

    const std::vector<AnchorsAtZ>& AnchorsAfterPositionZ() const { return anchorsAfterPositionZ; }

    template <class V> void Visit(V& v) {
        v("elligibleStarts", elligibleStarts);
        v("elligibleTransitionsTo3", elligibleTransitionsTo3);
        v("elligibleTransitionsTo2", elligibleTransitionsTo2);
        v("elligibleWin", elligibleWin);
        v("elligiblePartPickups", elligiblePartPickups);
        v("positionStart", positionStart);
        v("positionTransitionTo3", positionTransitionTo3);
        v("positionTransitionTo2", positionTransitionTo2);
        v("positionWin", positionWin);
        v("positionPickups", positionPickups);
        v("transition_to_3", transition_to_3);
        v("transition_to_2", transition_to_2);
        v("anchorsAfterPositionZ", anchorsAfterPositionZ);
    }

private:
    /// The first problem of the template that keeps Build from going on; empty when none.
    std::string FindTemplateProblem() const;
    /// A copy of `part` under `parent` (local placement of the template kept), then moved to the
    /// world position of `parent`. Null, with an error, when it cannot be created.
    engine::Transform* CreateNewPart(const engine::SceneObject& part, engine::Transform& parent);
    /// None without a draw when `candidates` is empty; otherwise the drawn transition, created at
    /// `parent` and initialised with `eliminationStep`.
    static Transition* CreateTransition(ORV::UvelToolkit::RandomGenerator& random,
                                        const std::vector<engine::Ref<Transition>>& candidates,
                                        engine::Transform* parent, int eliminationStep);
    void Cleanup();
    /// Detaches at once (later searches no longer see the part), destroys at the end of the frame.
    static void MyDestroy(engine::Transform& part);
};
