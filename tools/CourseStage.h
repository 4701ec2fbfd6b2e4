#pragma once
// A stage on which the course tools put sections: a scene with a physics world, the pack's
// layers and navigation settings, and a root object offering the pack's game definition, under
// which section templates are created and set up exactly as a warm-up does.
#include <memory>
#include <string>
#include <vector>

#include "engine/assets/AssetDatabase.h"
#include "engine/core/Scene.h"
#include "engine/physics/PhysicsWorld.h"
#include "game/core/CoreDef.h"
#include "game/levels/Section.h"

namespace tools {

class CourseStage {
public:
    /// Loads the layers, navigation settings and game definition of `db`'s pack. Check Ok().
    explicit CourseStage(engine::AssetDatabase& db, const std::string& coreDefPath = "defs/core.json");
    ~CourseStage();
    CourseStage(const CourseStage&) = delete;
    CourseStage& operator=(const CourseStage&) = delete;

    bool Ok() const { return error.empty(); }
    const std::string& Error() const { return error; }

    /// The pack's section templates (the progression's pool, then its initial and final
    /// sections when set), with their paths.
    std::vector<std::pair<std::string, const engine::SceneObject*>> SectionTemplates() const;

    /// A live copy of `sectionTemplate` under the provider, set up with a generator seeded with
    /// `seed`. Null, with `error` set, when the copy or its set-up fails.
    Section* Build(const engine::SceneObject& sectionTemplate, int seed, std::string& why);
    /// Destroys every section built so far (at the end of the next frame, as the game does).
    void Clear();

    engine::Scene& GetScene() { return *scene; }
    CoreDef* Def() const { return def; }

private:
    engine::AssetDatabase& db;
    std::unique_ptr<engine::Scene> scene;
    std::unique_ptr<engine::PhysicsWorld> physics;
    engine::SceneObject* game = nullptr;
    CoreDef* def = nullptr;
    std::string error;
};

}  // namespace tools
