#pragma once
// A stage for the core controller's tests: the section test content (part templates, section
// templates written as files), a game definition and a progression loaded from files that name
// those sections, the racer templates of RacerKit as the player's and the opponents' templates,
// and a core controller with its score controller, dynamic container and a camera rig.
//
// Every section is drawn from difficulty 1 for every level index, one section per level. By
// default there are three sections with two candidates for every part, four start markers, and
// pickup groups before, between and after the two transitions.
#include <memory>
#include <string>
#include <vector>

#include "../levels/SectionTestContent.h"
#include "../race/RacerKit.h"
#include "game/core/CoreController.h"
#include "game/core/ScoreController.h"
#include "game/race/CamController.h"
#include "game/race/Character.h"
#include "game/race/Player.h"
#include "game/race/StartMarker.h"

namespace coretest {

using engine::Json;
using sectiontest::SectionDesc;

inline SectionDesc RaceSection(const std::string& name) {
    SectionDesc d = sectiontest::TwoOfEach();
    d.name = name;
    d.startMarkers = 4;
    return d;
}

struct StageOptions {
    std::vector<SectionDesc> sections{RaceSection("SectionA"), RaceSection("SectionB"), RaceSection("SectionC")};
    bool replaySameLevels = true;
    bool removePreviousSections = false;
    std::vector<std::string> colours{"green", "red", "blue"};
    bool levels = true;  // false: the progression lists no level
};

class CoreStage {
public:
    explicit CoreStage(const StageOptions& o = {}) {
        Json sections = Json::array();
        for (size_t i = 0; i < o.sections.size(); ++i) {
            const std::string path = "sections/s" + std::to_string(i) + ".json";
            content.WriteSection(path, o.sections[i]);
            sections.push_back(path);
        }
        Json levels = Json::array();
        if (o.levels)
            levels.push_back({{"levelCount", 1000}, {"sectionCount", 1}, {"randomDiffPool", {{{"element", 1}, {"weight", 1}}}}});
        content.Write("defs/progression.json", Json{{"$type", "ProgressionDef"},
                                                    {"replaySameLevelsAfterGameOver", o.replaySameLevels},
                                                    {"removePreviousSectionsForNextGame", o.removePreviousSections},
                                                    {"levels", levels},
                                                    {"sections", sections}}
                                                   .dump());
        Json colours = Json::array();
        for (const std::string& c : o.colours) colours.push_back({{"name", c}});
        content.Write("defs/core.json", Json{{"$type", "CoreDef"},
                                             {"ropeColors", colours},
                                             {"playerColor", "green"},
                                             {"progression", "defs/progression.json"}}
                                            .dump());
        auto loaded = content.Database().TryLoad<CoreDef>("defs/core.json");
        for (const auto& p : loaded.problems) ADD_FAILURE() << p.ToString();
        def = loaded.value;
        def->player.prefab = kit.player.get();
        def->ai.prefab = kit.opponent.get();
        content.game->Find<CoreDefProvider>()->coreDef = def;

        camAnimator = racertest::RacerController();
        engine::SceneObject* rig = content.scene.CreateObject("Camera", &content.game->GetTransform());
        cam = rig->AddComponent<CamController>();
        auto* anim = rig->AddComponent<engine::Animator>();
        anim->controller = camAnimator.get();
        anim->Rebind();
        cam->anim = anim;

        // Created inactive so that the fields are set before its creation hook runs.
        coreObject = content.scene.CreateObject("Core", &content.game->GetTransform());
        coreObject->SetActive(false);
        score = coreObject->AddComponent<ScoreController>();
        core = coreObject->AddComponent<CoreController>();
        dynamic = &content.scene.CreateObject("Dynamic", &coreObject->GetTransform())->GetTransform();
        core->def = def;
        core->scoreController = score;
        core->cam = cam;
        core->SetDynamicContainer(dynamic);
        coreObject->SetActive(true);
    }

    void Frames(int n, float dt = 0.02f) {
        for (int i = 0; i < n; ++i) content.scene.Frame(dt);
    }

    Character* PlayerCharacter() const { return core->PlayerCharacter(); }
    Character* Opponent(size_t i) const { return core->ais[i]->charac.Get(); }
    AI* OpponentAI(size_t i) const { return core->ais[i].Get(); }
    bool InState(const GameStateType& s) const { return core->GameStateMachine.CurrentState() == &s; }
    /// The socket named `name` (A0..A2 of the transition to three, B0, B1 of the transition to two).
    NewAnchorTrigger* SocketNamed(const std::string& name) const {
        std::vector<NewAnchorTrigger*> sockets;
        core->CurrentSection()->FindAllInDescendants(sockets);
        for (NewAnchorTrigger* s : sockets)
            if (s->Name() == name) return s;
        return nullptr;
    }
    /// The start marker standing where `racer` started.
    StartMarker* MarkerUnder(const Character& racer) const {
        for (StartMarker* m : core->CurrentSection()->GetStartPositions())
            if (engine::math::Distance(m->GetTransform().Position(), racer.GetTransform().Position()) < 1e-3f) return m;
        return nullptr;
    }

    // Declaration order matters: the content (its scene) is destroyed first, before the templates
    // and controllers its objects refer to.
    racertest::RacerKit kit;
    std::unique_ptr<engine::AnimatorController> camAnimator;
    sectiontest::Content content;
    CoreDef* def = nullptr;
    CamController* cam = nullptr;
    engine::SceneObject* coreObject = nullptr;
    ScoreController* score = nullptr;
    CoreController* core = nullptr;
    engine::Transform* dynamic = nullptr;
};

}  // namespace coretest
