/*
 * Puts a game definition and live copies of its section templates into one scene. The constructor
 * loads the shared settings, then the definition, and keeps the first failure as text, so callers
 * look at Ok() before they build. Build hangs each copy under the root object and Clear empties
 * that root, which lets one stage serve many sections in turn.
 */
#include "tools/CourseStage.h"

#include "Toolkit/RandomGenerator.h"
#include "engine/core/Instantiate.h"
#include "engine/core/Layers.h"
#include "engine/nav/NavBuildSettings.h"
#include "game/core/CoreBehaviour.h"
#include "tools/ProblemChain.h"

namespace tools {

CourseStage::CourseStage(engine::AssetDatabase& database, const std::string& coreDefPath) : db(database) {
    const auto root = db.Root();
    std::vector<engine::JsonError> layerErrors;
    if (!engine::Layers::Load((root / "layers.json").string(), &layerErrors))
        error = "cannot load the layers of " + root.string() + (layerErrors.empty() ? "" : ": " + layerErrors.front().ToString());
    if (!engine::NavSettings::LoadProject((root / "nav.json").string()) && error.empty())
        error = "cannot load the navigation settings " + (root / "nav.json").string();
    auto r = db.TryLoad<CoreDef>(coreDefPath);
    def = r.value;
    if (!def && error.empty()) {
        // The cause first: the file at the bottom of the chain and why, then the files it passed.
        error = "cannot load the game definition " + coreDefPath;
        if (const engine::AssetProblem* p = r.FirstError()) {
            std::vector<std::string> through;
            error += ": " + InnermostCause(*p, &through);
            // If the definition fails on a.json, which fails on b.json, `through` is {a.json,
            // b.json}: the cause names b.json and the text ends with "(through a.json)".
            if (!through.empty()) {
                through.pop_back();  // the broken file itself, named by the cause
                if (!through.empty()) {
                    error += " (through";
                    for (const std::string& f : through) error += " " + f;
                    error += ")";
                }
            }
        }
    }
    // Made even after a failed load, so that the destructor and Clear need no null checks.
    scene = std::make_unique<engine::Scene>();
    physics = std::make_unique<engine::PhysicsWorld>(*scene);
    game = scene->CreateObject("Game");
    game->AddComponent<CoreDefProvider>()->coreDef = def;
}

CourseStage::~CourseStage() {
    // The objects go while the physics world still exists, and that world goes before the scene it
    // was built on.
    scene->Clear();
    physics.reset();
    scene.reset();
}

std::vector<std::pair<std::string, const engine::SceneObject*>> CourseStage::SectionTemplates() const {
    std::vector<std::pair<std::string, const engine::SceneObject*>> out;
    const ProgressionDef* prog = def ? def->GetProgression() : nullptr;
    if (!prog) return out;
    // A section met again, such as an initial section that is also in the pool, keeps its first
    // place; unset references are skipped.
    auto add = [&](const engine::SceneObject* s) {
        if (!s) return;
        for (const auto& [path, t] : out)
            if (t == s) return;
        out.emplace_back(db.PathOf(*s), s);
    };
    for (const auto& s : prog->sections) add(s.Get());
    add(prog->initialSection.Get());
    add(prog->finalSection.Get());
    return out;
}

Section* CourseStage::Build(const engine::SceneObject& sectionTemplate, int seed, std::string& why) {
    engine::SceneObject* copy = engine::Instantiate(sectionTemplate, &game->GetTransform());
    Section* section = copy ? copy->Find<Section>() : nullptr;
    if (!section) {
        why = "template " + sectionTemplate.Name() + " has no Section on its root";
        return nullptr;
    }
    // A generator of its own for each call: the random sequence of a seed does not depend on
    // sections built earlier.
    ORV::UvelToolkit::RandomGenerator random(seed);
    if (!section->Setup(def, random)) {
        why = "the set-up of " + sectionTemplate.Name() + " failed (see the log)";
        return nullptr;
    }
    return section;
}

void CourseStage::Clear() {
    for (size_t i = game->ChildCount(); i-- > 0;) engine::SceneObject::Destroy(&game->Child(i));
    // Destroy takes effect at the end of a frame, so a frame of zero length completes it without
    // moving time on.
    scene->Frame(0.f);
}

}  // namespace tools
