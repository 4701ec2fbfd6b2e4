#pragma once
// Racer and cable templates built in code, the way a content pack builds them: a racer root with
// its body, collider, the rope layer's collider and body wrappers, a Walker and a Character; a
// "Chain" branch holding the racer's rope solver (moved out of the racer at Init); an animator
// child with every parameter racers drive; one skin per colour. The player's template adds a
// Player and its joystick, the opponent's an AI with its default state durations; `racer` has
// no steering at all, for the tests that walk it by hand (an AI would stop it outside a race). The cable has a rope, its tube and a painted mesh, no plug.
//
// Shared by the racer tests (on CableScene's physics world) and the core controller's tests.
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Instantiate.h"
#include "game/Registration.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Transform.h"
#include "engine/physics/RigidBody.h"
#include "engine/physics/SphereCollider.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/anim/Animator.h"
#include "engine/render/anim/AnimatorController.h"
#include "engine/rope/ColliderWrapper.h"
#include "engine/rope/RigidBodyWrapper.h"
#include "engine/rope/Rope.h"
#include "engine/rope/RopeBlueprint.h"
#include "engine/rope/RopeTube.h"
#include "engine/rope/Solver.h"
#include "game/race/AI.h"
#include "game/race/Character.h"
#include "game/race/JoystickController.h"
#include "game/race/OrvLumoRope.h"
#include "game/race/Player.h"
#include "game/race/Walker.h"

namespace racertest {

using engine::Vector3;

/// Every parameter the racers set on their animator, so that none is warned about.
inline std::unique_ptr<engine::AnimatorController> RacerController() {
    auto controller = std::make_unique<engine::AnimatorController>();
    std::string error;
    const engine::Json j = engine::Json::parse(R"({
        "parameters": [{"name": "MoveSpeed", "type": "float"}, {"name": "MoveSpeedForward", "type": "float"},
                       {"name": "MoveSpeedLateral", "type": "float"}, {"name": "HasCable", "type": "bool"},
                       {"name": "GrabCable", "type": "trigger"}, {"name": "PutInPlug", "type": "trigger"},
                       {"name": "IsWin", "type": "bool"}],
        "states": [{"name": "Idle"}]})");
    if (!engine::AnimatorController::FromJson(j, *controller, error)) ADD_FAILURE() << error;
    return controller;
}

class RacerKit {
public:
    explicit RacerKit(std::vector<std::string> skinColours = {"green", "red", "blue"}) : colours(std::move(skinColours)) {
        // Copies of the templates need every type on them registered.
        RegisterContentTypes();
        controller = RacerController();
        // Particles 0.25 apart, a spacing that adds and subtracts exactly in floats.
        blueprint.thickness = 0.125f;
        blueprint.resolution = 1.f;
        blueprint.pooledParticles = 200;
        cable = BuildCable();
        player = BuildRacer("Player", Steering::PLAYER);
        opponent = BuildRacer("Opponent", Steering::AI);
        racer = BuildRacer("Racer", Steering::NONE);
    }

    /// A live copy of `racerTemplate` under `parent` at `at` (world), not initialised.
    static Character* Place(const engine::SceneObject& racerTemplate, engine::Transform* parent, const Vector3& at) {
        engine::InstantiateParams params;
        params.parent = parent;
        params.setWorldPlacement = true;
        params.position = at;
        engine::CloneMap map;
        engine::SceneObject* copy = engine::Instantiate(racerTemplate, params, &map);
        return copy ? map.Find(racerTemplate.Find<Character>()) : nullptr;
    }

    lumo::RopeBlueprint blueprint;
    std::unique_ptr<engine::AnimatorController> controller;
    std::unique_ptr<engine::SceneObject> cable;
    std::unique_ptr<engine::SceneObject> player;
    std::unique_ptr<engine::SceneObject> opponent;
    std::unique_ptr<engine::SceneObject> racer;

private:
    enum class Steering { NONE, PLAYER, AI };

    std::unique_ptr<engine::SceneObject> BuildCable() {
        auto root = std::make_unique<engine::SceneObject>("Cable");
        auto* wrapper = root->AddComponent<OrvLumoRope>();
        wrapper->rope = root->AddComponent<lumo::Rope>();
        wrapper->ropeExtrudedRenderer = root->AddComponent<lumo::RopeTube>();
        wrapper->blueprintBase = &blueprint;
        wrapper->meshRenderers.push_back(root->AddComponent<engine::MeshRenderer>());
        return root;
    }

    std::unique_ptr<engine::SceneObject> BuildRacer(const std::string& name, Steering steering) {
        auto root = std::make_unique<engine::SceneObject>(name);
        auto* body = root->AddComponent<engine::RigidBody>();
        body->fixedRotation = true;
        root->AddComponent<engine::SphereCollider>()->radius = 0.4f;
        auto* collider = root->AddComponent<lumo::ColliderWrapper>();
        collider->usePhysicsCollider = false;  // the cable does not collide with its own racer
        auto* bodyWrapper = root->AddComponent<lumo::RigidBodyWrapper>();
        auto* walker = root->AddComponent<Walker>();
        walker->body = body;
        auto* character = root->AddComponent<Character>();
        character->walker = walker;
        character->ropePrefab = cable->Find<OrvLumoRope>();
        character->character = collider;
        character->characterBody = bodyWrapper;

        auto chain = std::make_unique<engine::SceneObject>("Chain");
        auto* solver = chain->AddComponent<lumo::Solver>();
        solver->gravity = Vector3(0.f);
        character->lumoSolver = solver;
        character->chain = &chain->GetTransform();
        root->AdoptChild(std::move(chain));

        auto animObject = std::make_unique<engine::SceneObject>("Anim");
        auto* anim = animObject->AddComponent<engine::Animator>();
        anim->controller = controller.get();
        walker->anim = anim;
        root->AdoptChild(std::move(animObject));

        for (const std::string& c : colours) {
            auto skin = std::make_unique<engine::SceneObject>(Character::SKIN_PREFIX + c);
            character->skins.push_back(skin->AddComponent<engine::SkinnedMeshRenderer>());
            root->AdoptChild(std::move(skin));
        }
        if (steering == Steering::PLAYER) {
            auto* p = root->AddComponent<Player>();
            p->charac = character;
            p->joystick = root->AddComponent<JoystickController>();
        } else if (steering == Steering::AI) {
            root->AddComponent<AI>()->charac = character;
        }
        return root;
    }

    std::vector<std::string> colours;
};

}  // namespace racertest
