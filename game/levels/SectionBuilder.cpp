#include "game/levels/SectionBuilder.h"

#include <fmt/format.h>

#include "Toolkit/RandomExtensions.h"
#include "engine/core/Instantiate.h"
#include "engine/core/Log.h"

using ORV::UvelToolkit::RandomExtensions;
using ORV::UvelToolkit::RandomGenerator;

namespace {

/// "Level/Section_A/Builder": where an object sits, for messages about the template it came from.
std::string PathOf(const engine::SceneObject& object) {
    std::string path = object.Name();
    for (const engine::SceneObject* o = object.Parent(); o; o = o->Parent()) path = o->Name() + "/" + path;
    return path;
}

template <class T>
std::string ListProblem(const char* field, const std::vector<engine::Ref<T>>& list, bool required) {
    if (required && list.empty()) return fmt::format("{} is empty: there is no part to choose from", field);
    for (size_t i = 0; i < list.size(); ++i)
        if (!list[i]) return fmt::format("{}[{}] is not set (a missing or unloadable template)", field, i);
    return {};
}

}  // namespace

std::string SectionBuilder::FindTemplateProblem() const {
    std::string problem;
    if (!(problem = ListProblem("elligibleStarts", elligibleStarts, true)).empty()) return problem;
    if (!(problem = ListProblem("elligibleTransitionsTo3", elligibleTransitionsTo3, false)).empty()) return problem;
    if (!(problem = ListProblem("elligibleTransitionsTo2", elligibleTransitionsTo2, false)).empty()) return problem;
    if (!(problem = ListProblem("elligibleWin", elligibleWin, true)).empty()) return problem;
    if (!(problem = ListProblem("elligiblePartPickups", elligiblePartPickups, !positionPickups.empty())).empty())
        return problem;
    if (!positionStart) return "positionStart is not set";
    if (!elligibleTransitionsTo3.empty() && !positionTransitionTo3)
        return "positionTransitionTo3 is not set although elligibleTransitionsTo3 lists transitions";
    if (!elligibleTransitionsTo2.empty() && !positionTransitionTo2)
        return "positionTransitionTo2 is not set although elligibleTransitionsTo2 lists transitions";
    if (!positionWin) return "positionWin is not set";
    for (size_t i = 0; i < positionPickups.size(); ++i)
        if (!positionPickups[i]) return fmt::format("positionPickups[{}] is not set", i);
    return {};
}

bool SectionBuilder::Build(RandomGenerator& random) {
    // Checked before anything is drawn or removed: a bad template keeps its earlier parts and
    // leaves the level's generator where it was.
    if (const std::string problem = FindTemplateProblem(); !problem.empty()) {
        engine::Log::Error("SectionBuilder on {} cannot build the section: {}", PathOf(GetSceneObject()), problem);
        return false;
    }

    // 1. Parts of an earlier build go first.
    Cleanup();
    // 2. The earlier build's stretches and transitions are forgotten at once: its parts go only at
    // the end of the frame, and until then references to them still read as set.
    anchorsAfterPositionZ.clear();
    transition_to_3 = nullptr;
    transition_to_2 = nullptr;

    // 3. Start part and the sockets of the first stretch.
    const engine::SceneObject& startTemplate = *RandomExtensions::ListElem(random, elligibleStarts);
    engine::Transform* start = CreateNewPart(startTemplate, *positionStart);
    if (!start) return false;
    AnchorsAtZ first;
    first.z = positionStart->Position().z;
    std::vector<NewAnchorTrigger*> found;
    start->GetSceneObject().FindAllInDescendants(found);
    first.anchors.assign(found.begin(), found.end());
    anchorsAfterPositionZ.push_back(std::move(first));

    // 4. Transition to three: step 0.
    transition_to_3 = CreateTransition(random, elligibleTransitionsTo3, positionTransitionTo3.Get(), 0);
    if (!elligibleTransitionsTo3.empty() && !transition_to_3) return false;
    if (transition_to_3)
        anchorsAfterPositionZ.push_back({positionTransitionTo3->Position().z, transition_to_3->anchors});

    // 5. Transition to two: the step after the transition to three, or the first one.
    transition_to_2 = CreateTransition(random, elligibleTransitionsTo2, positionTransitionTo2.Get(), transition_to_3 ? 1 : 0);
    if (!elligibleTransitionsTo2.empty() && !transition_to_2) return false;
    if (transition_to_2)
        anchorsAfterPositionZ.push_back({positionTransitionTo2->Position().z, transition_to_2->anchors});

    // 6. Win part.
    const engine::SceneObject& winTemplate = *RandomExtensions::ListElem(random, elligibleWin);
    if (!CreateNewPart(winTemplate, *positionWin)) return false;

    // 7. One independent draw per pickup slot, in slot order.
    bool complete = true;
    for (const auto& slot : positionPickups) {
        const engine::SceneObject& pickupTemplate = *RandomExtensions::ListElem(random, elligiblePartPickups);
        if (!CreateNewPart(pickupTemplate, *slot)) complete = false;
    }
    return complete;
}

bool SectionBuilder::BuildForEditor() {
    RandomGenerator random = RandomGenerator::FromClock();
    return Build(random);
}

engine::Transform* SectionBuilder::CreateNewPart(const engine::SceneObject& part, engine::Transform& parent) {
    engine::InstantiateParams params;
    params.parent = &parent;
    engine::SceneObject* copy = engine::Instantiate(part, params);
    if (!copy) {
        engine::Log::Error("SectionBuilder on {} could not create the part {}", PathOf(GetSceneObject()), part.Name());
        return nullptr;
    }
    copy->GetTransform().SetPosition(parent.Position());
    return &copy->GetTransform();
}

Transition* SectionBuilder::CreateTransition(RandomGenerator& random, const std::vector<engine::Ref<Transition>>& candidates,
                                             engine::Transform* parent, int eliminationStep) {
    if (candidates.empty() || !parent) return nullptr;
    const Transition& chosen = *RandomExtensions::ListElem(random, candidates);
    engine::InstantiateParams params;
    params.parent = parent;
    Transition* transition = engine::Instantiate(chosen, params);
    if (!transition) {
        engine::Log::Error("SectionBuilder could not create the transition {}", chosen.Name());
        return nullptr;
    }
    transition->GetTransform().SetPosition(parent->Position());
    transition->Init(eliminationStep);
    return transition;
}

void SectionBuilder::Cleanup() {
    // 1. Nothing was built.
    engine::Transform* start = positionStart.Get();
    if (!start || start->ChildCount() == 0) return;
    // 2. The start, transition and win points each hold one part: their first child.
    MyDestroy(start->Child(0));
    for (engine::Transform* point : {positionTransitionTo3.Get(), positionTransitionTo2.Get(), positionWin.Get()})
        if (point && point->ChildCount() > 0) MyDestroy(point->Child(0));
    // 3. Everything under each pickup slot, last child first.
    for (const auto& slot : positionPickups) {
        engine::Transform* point = slot.Get();
        if (!point) continue;
        while (point->ChildCount() > 0) MyDestroy(point->Child(point->ChildCount() - 1));
    }
}

void SectionBuilder::MyDestroy(engine::Transform& part) {
    // Destroy detaches from the parent at once; the object itself goes at the end of the frame.
    engine::SceneObject::Destroy(&part.GetSceneObject());
}

std::int32_t SectionBuilder::GetNbParticipantsAtZ(float z) const {
    std::int32_t count = 0;
    bool first = true;
    for (const AnchorsAtZ& stretch : anchorsAfterPositionZ) {
        if (first || stretch.z <= z) count = static_cast<std::int32_t>(stretch.anchors.size());
        first = false;
    }
    return count;
}
