/*
 * Applies a run's level and section choice to the scene's AppController. Apply checks the
 * controllers, then the section, and writes the level index last, so a failed call leaves the
 * saved progress untouched. A matching section stays in pinned, from which Pin refills the core
 * controller's forced list, first in Apply and then on each frame.
 */
#include "app/LevelChoice.h"

#include <cstdio>

#include "engine/core/Scene.h"
#include "game/core/AppController.h"
#include "game/core/CoreController.h"
#include "game/core/CoreDef.h"

namespace app {

namespace {

// Null when any link from the application controller to the progression is missing, so callers
// must test the result.
const ProgressionDef* Progression(const AppController& a) {
    const CoreController* core = a.coreGame.Get();
    const CoreDef* def = core ? core->def.Get() : nullptr;
    return def ? def->GetProgression() : nullptr;
}

}  // namespace

std::vector<std::string> LevelChoice::SectionNames(const AppController& a) {
    std::vector<std::string> names;
    if (const ProgressionDef* p = Progression(a))
        for (const engine::Ref<engine::SceneObject>& s : p->sections)
            if (s.Get()) names.push_back(s->Name());
    return names;
}

bool LevelChoice::Apply(std::optional<std::int64_t> level, const std::string& section) {
    engine::Scene* scene = GetScene();
    AppController* a = scene ? scene->Find<AppController>() : nullptr;
    if (!a || !a->coreGame.Get() || !a->savedDataController.Get()) {
        std::fprintf(stderr, "tether-race: the main scene has no application controller with its core and saved-data controllers\n");
        return false;
    }
    app = a;
    if (!section.empty()) {
        // The loop runs on after a match, so of two sections sharing a name the last is pinned.
        if (const ProgressionDef* p = Progression(*a))
            for (const engine::Ref<engine::SceneObject>& s : p->sections)
                if (s.Get() && s->Name() == section) pinned = s.Get();
        if (!pinned.Get()) {
            std::string known;
            for (const std::string& name : SectionNames(*a)) known += (known.empty() ? "" : ", ") + name;
            std::fprintf(stderr, "tether-race: --section %s: no such section in the progression (sections: %s)\n", section.c_str(),
                         known.c_str());
            return false;
        }
        Pin();
    }
    // Tests presence, not value: level 0 is written too.
    if (level) {
        SavedDataController& saved = *a->savedDataController;
        saved.SavedData().inventory.SetCount(SavedDataTUType::LEVEL_IDX, *level);
        saved.SaveData();
    }
    return true;
}

void LevelChoice::Pin() {
    CoreController* core = app.Get() ? app->coreGame.Get() : nullptr;
    // Adding only to an empty list keeps it from growing every frame and leaves an entry already
    // there in force.
    if (core && pinned.Get() && core->debugForcedLevel.empty()) core->debugForcedLevel.push_back(pinned);
}

void LevelChoice::OnFrame() { Pin(); }

}  // namespace app
