#pragma once
// --level and --section: which level a run plays. The level index is written to the saved
// progress before the first warm-up (so the run plays from it on, as a player who got that far
// would, and a won level still moves the index on); the section is pinned for every warm-up of
// the run through the core controller's forced level, whatever the level's pool would draw.
//
// A component of its own object, made by the program after the main scene is loaded and before
// the level loop, so it runs before the loop's warm-ups in every frame.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Object.h"
#include "engine/core/SceneObject.h"

class AppController;

namespace app {

class LevelChoice : public engine::Component {
public:
    /// Applies the choice to the scene's application controller at once (the saved index; the
    /// section for the first warm-up). False with a message on stderr when the scene has no
    /// application controller or no section of the progression's pool has the name `section`.
    bool Apply(std::optional<std::int64_t> level, const std::string& section);

    /// The names of the progression's sections, in pool order (what --section accepts).
    static std::vector<std::string> SectionNames(const AppController& app);

protected:
    void OnFrame() override;  // pins the section again after each warm-up has used it

private:
    void Pin();

    engine::Ref<AppController> app;
    engine::Ref<engine::SceneObject> pinned;  // the section template; empty: the pool draws
};

}  // namespace app
