/*
 * Builds the ordered list of section templates for one level: the fixed initial section, a middle
 * part, then the fixed final one. The middle is the caller's forced list, else the level
 * definition's forced sections, else a random draw by difficulty. Drawing works on a local pool
 * that loses an entry for each section chosen from it and is refilled when a difficulty runs out.
 * The result depends on the generator's state as well as on the definitions and lists passed in.
 */
#include "game/levels/LevelGenerator.h"

#include <algorithm>

#include "Toolkit/RandomExtensions.h"
#include "Toolkit/RandomPoolUtils.h"
#include "engine/core/Log.h"
#include "game/core/CoreDef.h"
#include "game/levels/Section.h"

using ORV::UvelToolkit::RandomExtensions;
using ORV::UvelToolkit::RandomGenerator;
using ORV::UvelToolkit::RandomPoolUtils;

namespace {

// An unset template, or one in which no Section is found, matches no difficulty, so it can be
// chosen only when the draw falls back to the whole list.
bool HasDifficulty(const engine::Ref<engine::SceneObject>& candidate, int difficulty) {
    const engine::SceneObject* root = candidate.Get();
    const Section* section = root ? root->Find<Section>() : nullptr;
    return section && section->difficulty == difficulty;
}

void AppendWithDifficulty(const LevelGenerator::SectionList& from, int difficulty, LevelGenerator::SectionList& out) {
    for (const auto& s : from)
        if (HasDifficulty(s, difficulty)) out.push_back(s);
}

}  // namespace

LevelGenerator::SectionList LevelGenerator::GenerateLevel(const CoreDef* def, std::int64_t levelIdx, RandomGenerator& random,
                                                          const SectionList* forceLevel, const SectionList* previousSections) {
    SectionList result;
    if (!def) {
        engine::Log::Error("Cannot generate level {}: there is no game definition", levelIdx);
        return result;
    }
    const ProgressionDef* progression = def->GetProgression();
    if (progression && progression->initialSection) result.push_back(progression->initialSection);

    // A forced list takes nothing from the generator, so whatever draws from it next sees a
    // different state than after a drawn level.
    if (!forceLevel || forceLevel->empty()) {
        SectionList middle = GetLevelSectionList(*def, levelIdx, random, previousSections);
        result.insert(result.end(), middle.begin(), middle.end());
    } else {
        result.insert(result.end(), forceLevel->begin(), forceLevel->end());
    }

    if (progression && progression->finalSection) result.push_back(progression->finalSection);
    return result;
}

LevelGenerator::SectionList LevelGenerator::GetLevelSectionList(const CoreDef& def, std::int64_t levelIdx, RandomGenerator& random,
                                                                const SectionList* sectionsToAvoid) {
    // GetLevel logs its own error for a missing progression or an empty level list.
    const LevelDef* level = def.GetLevel(levelIdx);
    if (!level) return {};
    // Returned as they stand: neither sectionCount nor sectionsToAvoid applies to them.
    if (!level->forcedSections.empty()) return level->forcedSections;

    const ProgressionDef& progression = *def.GetProgression();
    // A copy, because drawing removes entries and the asset's own list must stay whole for the
    // refill.
    SectionList pool = progression.sections;
    if (sectionsToAvoid) {
        std::erase_if(pool, [&](const engine::Ref<engine::SceneObject>& s) {
            return std::find(sectionsToAvoid->begin(), sectionsToAvoid->end(), s) != sectionsToAvoid->end();
        });
    }

    // The count includes the fixed sections, and positions are places in the whole level list.
    const int first = progression.initialSection ? 1 : 0;
    // With sectionCount 5 and both fixed sections, first is 1 and end is 4, which gives draws at
    // positions 1, 2 and 3. A count of 2 or less then draws nothing.
    const int end = progression.finalSection ? level->sectionCount - 1 : level->sectionCount;

    SectionList drawn;
    for (int index = first; index < end; ++index) {
        engine::Ref<engine::SceneObject> section = DrawSection(*level, def, index, levelIdx, pool, random);
        if (section)
            drawn.push_back(section);
        else
            engine::Log::Error("Level {} has no section to place at position {}: the section pool is empty or holds an unset template",
                               levelIdx, index);
    }
    return drawn;
}

engine::Ref<engine::SceneObject> LevelGenerator::DrawSection(const LevelDef& level, const CoreDef& coreDef, int index,
                                                             std::int64_t levelIdx, SectionList& currentSectionsPool,
                                                             RandomGenerator& random) {
    // Parity follows the place in the whole level: after an initial section the first draw is at
    // position 1, so it uses the alternative pool when there is one.
    const std::vector<DifficultyPoolElem>& diffPool =
        (index % 2 == 1 && !level.randomDiffPoolAlt.empty()) ? level.randomDiffPoolAlt : level.randomDiffPool;
    // The difficulty is drawn before the section; changing that order would change the level a
    // given seed produces.
    const int diff = RandomPoolUtils::DrawElementFromPool(random, diffPool);

    SectionList candidates;
    AppendWithDifficulty(currentSectionsPool, diff, candidates);
    if (candidates.empty()) {
        engine::Log::Info("No more section with diff {}", diff);
        const SectionList& all = coreDef.GetProgression()->sections;
        AppendWithDifficulty(all, diff, candidates);
        if (!candidates.empty()) {
            // The difficulty is refilled for the rest of the level, previous level's sections included.
            currentSectionsPool.insert(currentSectionsPool.end(), candidates.begin(), candidates.end());
        } else {
            engine::Log::Warning(
                "No section with difficulty {} found, referenced in level {}. Will use random other difficulty", diff,
                levelIdx);
            // These candidates do not enter the pool, so a choice made here can repeat a section
            // already placed.
            candidates = all;
        }
    }

    // An empty candidate list still makes the draw (and logs); the caller reports the hole.
    engine::Ref<engine::SceneObject> chosen = RandomExtensions::ListElem(random, candidates);
    if (chosen) {
        // One entry goes per choice, so a template listed twice can still come up again. A choice
        // from the fallback list may not be in the pool at all, hence the check before erasing.
        auto it = std::find(currentSectionsPool.begin(), currentSectionsPool.end(), chosen);
        if (it != currentSectionsPool.end()) currentSectionsPool.erase(it);
    }
    return chosen;
}
