#pragma once
// Turns a level index into the ordered list of section templates that make up the level.
//
// The level's definition (CoreDef::GetLevel) says how many sections the level holds and with
// which weighted difficulties they are drawn; the sections come from the progression's pool.
// Every random choice goes through the caller's generator in a fixed order (for each drawn
// position, in increasing order: the difficulty draw, then the section draw when there is a
// choice), so generators made from the same seed give the same level; the caller then hands the
// same generator on to the sections' own set-up. Levels made of forced sections draw nothing.
//
// Stateless: the working pool of one call (the section pool minus what was drawn, refilled per
// difficulty once exhausted) lives for that call only. Templates are compared by identity.
#include <cstdint>
#include <vector>

#include "Toolkit/RandomGenerator.h"
#include "engine/core/SceneObject.h"

class CoreDef;
struct LevelDef;

class LevelGenerator {
public:
    /// Section templates (roots carrying a Section component), in play order.
    using SectionList = std::vector<engine::Ref<engine::SceneObject>>;

    /// The whole level: the progression's initial section (if set), the middle part, its final
    /// section (if set). The middle part is `forceLevel` when it is given and not empty (nothing
    /// is drawn), else the drawn sections, avoiding `previousSections` (may be null) until their
    /// difficulty runs out. A missing definition gives an empty list with an error logged.
    static SectionList GenerateLevel(const CoreDef* def, std::int64_t levelIdx, ORV::UvelToolkit::RandomGenerator& random,
                                     const SectionList* forceLevel, const SectionList* previousSections);

private:
    static SectionList GetLevelSectionList(const CoreDef& def, std::int64_t levelIdx,
                                           ORV::UvelToolkit::RandomGenerator& random, const SectionList* sectionsToAvoid);
    static engine::Ref<engine::SceneObject> DrawSection(const LevelDef& level, const CoreDef& coreDef, int index,
                                                        std::int64_t levelIdx, SectionList& currentSectionsPool,
                                                        ORV::UvelToolkit::RandomGenerator& random);
};
