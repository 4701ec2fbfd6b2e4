#pragma once
// Shared scene of the cable and socket tests: a physics world, a rope solver, a game definition
// with two colours, a small cable template (rope, tube, a painted mesh, a coloured piece and a
// plug) and helpers that build sockets, door sockets and doors the way the section templates do.
// Frames are 0.02 s with one physics step each.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/core/Instantiate.h"
#include "engine/core/Layers.h"
#include "engine/core/Scene.h"
#include "engine/core/Transform.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/anim/Animator.h"
#include "engine/rope/ColliderWrapper.h"
#include "engine/rope/RigidBodyWrapper.h"
#include "engine/rope/Solver.h"
#include "game/race/Door.h"
#include "game/race/DoorTrigger.h"
#include "game/race/EndRope.h"
#include "game/race/NewAnchorTrigger.h"
#include "game/race/OrvLumoRope.h"

namespace cabletest {

using engine::Vector3;

/// Pins of the first batch of `cable`'s rope, active ones first.
inline const lumo::PinBatch* FirstBatch(const OrvLumoRope& cable) {
    const lumo::PinConstraints& pc = cable.rope->GetPinConstraints();
    return pc.BatchCount() > 0 ? &pc.GetBatch(0) : nullptr;
}

/// The active pins of batch 0 as (solver index, collider) pairs.
struct PinView {
    int solverIndex;
    const lumo::ColliderWrapper* collider;
    Vector3 offset;
    bool operator==(const PinView&) const = default;
};
inline std::vector<PinView> ActivePins(const OrvLumoRope& cable) {
    std::vector<PinView> out;
    if (const lumo::PinBatch* b = FirstBatch(cable))
        for (int i = 0; i < b->ActiveCount(); ++i)
            out.push_back({b->PinAt(i).solverIndex, b->PinAt(i).collider.Get(), b->PinAt(i).offset});
    return out;
}

class CableScene : public ::testing::Test {
protected:
    static constexpr float DT = 0.02f;

    void SetUp() override {
        engine::Layers::ResetToDefaults();
        world = std::make_unique<engine::PhysicsWorld>(scene);

        for (const char* name : {"green", "red"}) {
            RopeColors c;
            c.name = name;
            c.ropeMat = NewMaterial();
            c.ropeChargingMat = NewMaterial();
            c.triggerMat = NewMaterial();
            c.AnchorMat = NewMaterial();
            def.ropeColors.push_back(c);
        }
        level = scene.CreateObject("Level");
        level->AddComponent<CoreDefProvider>()->coreDef = &def;
        // The solver runs after the physics world: it registers as a system when enabled.
        solver = scene.CreateObject("Solver", &level->GetTransform())->AddComponent<lumo::Solver>();
        solver->gravity = Vector3(0.f);

        // Particles 0.25 apart, a spacing that adds and subtracts exactly in floats.
        blueprintBase.thickness = 0.125f;
        blueprintBase.resolution = 1.f;
        blueprintBase.pooledParticles = 200;
        BuildTemplate();
    }

    void TearDown() override {
        world.reset();  // before its scene
        engine::Layers::ResetToDefaults();
    }

    engine::Material* NewMaterial() {
        materials.push_back(std::make_unique<engine::Material>());
        return materials.back().get();
    }
    const RopeColors& Colour(const std::string& name) const {
        return *RopeColors::GetDef(&def, name);
    }

    /// Cable template: root with the wrapper, the rope, its tube and a painted mesh; a coloured
    /// piece; a plug with a collider wrapper and a light body so it follows the cable's end.
    void BuildTemplate() {
        cableTemplate = std::make_unique<engine::SceneObject>("Cable");
        auto* wrapper = cableTemplate->AddComponent<OrvLumoRope>();
        wrapper->rope = cableTemplate->AddComponent<lumo::Rope>();
        wrapper->ropeExtrudedRenderer = cableTemplate->AddComponent<lumo::RopeTube>();
        wrapper->blueprintBase = &blueprintBase;
        wrapper->meshRenderers.push_back(cableTemplate->AddComponent<engine::MeshRenderer>());

        auto piece = std::make_unique<engine::SceneObject>("Piece");
        auto* colour = piece->AddComponent<ColorRopeString>();
        colour->meshRenderers.push_back(piece->AddComponent<engine::MeshRenderer>());
        colour->matType = RopeColors::Type::Anchor;
        wrapper->colorRopeString = colour;
        cableTemplate->AdoptChild(std::move(piece));

        auto plug = std::make_unique<engine::SceneObject>("Plug");
        auto* end = plug->AddComponent<EndRope>();
        end->lumoCollider = plug->AddComponent<lumo::ColliderWrapper>();
        end->SetRope(wrapper);
        end->SetForcedRotation(engine::math::Euler({0.f, 180.f, 0.f}));
        plug->AddComponent<lumo::RigidBodyWrapper>()->mass = 0.05f;
        wrapper->endRope = end;
        cableTemplate->AdoptChild(std::move(plug));
    }

    /// A copy of the cable template under the solver (what a racer does when it takes a socket).
    OrvLumoRope* NewCable(bool withPlug = true) {
        engine::SceneObject* copy = engine::Instantiate(*cableTemplate, &solver->GetTransform());
        auto* cable = copy->Find<OrvLumoRope>();
        if (!withPlug) {
            engine::SceneObject::Destroy(&cable->endRope->GetSceneObject());
            cable->endRope = nullptr;
        }
        return cable;
    }

    /// An object with a collider wrapper, moved by its transform.
    lumo::ColliderWrapper* Holder(const std::string& name, const Vector3& at = Vector3(0.f)) {
        engine::SceneObject* o = scene.CreateObject(name, &level->GetTransform());
        o->GetTransform().SetPosition(at);
        return o->AddComponent<lumo::ColliderWrapper>();
    }

    /// A socket as the section templates make it: trigger box, collider wrapper, a coloured
    /// piece holding `colour` and a fake plug.
    template <class SocketType = NewAnchorTrigger>
    SocketType* Socket(const std::string& name, const Vector3& at, int step = -1, const std::string& colour = "green") {
        engine::SceneObject* o = scene.CreateObject(name, &level->GetTransform());
        o->GetTransform().SetPosition(at);
        auto* box = o->AddComponent<engine::BoxCollider>();
        box->isTrigger = true;
        auto* socket = o->AddComponent<SocketType>();
        socket->lumoCollider = o->AddComponent<lumo::ColliderWrapper>();
        socket->eliminationStep = step;
        engine::SceneObject* piece = scene.CreateObject("Colour", &o->GetTransform());
        auto* c = piece->AddComponent<ColorRopeString>();
        c->color = colour;
        socket->color = c;
        socket->fakePlug = scene.CreateObject("FakePlug", &o->GetTransform());
        return socket;
    }

    /// The racer side of taking a socket: a new cable laid and pinned between `racer` and
    /// `socket`, then grown to `length`.
    OrvLumoRope* LayCable(lumo::ColliderWrapper* racer, NewAnchorTrigger* socket, float length, bool withPlug = true) {
        OrvLumoRope* cable = NewCable(withPlug);
        socket->shouldRetract = false;
        socket->SetCurrentRope(cable);
        cable->GetTransform().SetPosition(socket->GetTransform().Position() + Vector3(0.f, -3.f, 0.f));
        const std::vector<Vector3> path{{0.f, 1.f, 0.f}, {0.f, 1.f, -length}, {0.f, 0.f, 0.f}};
        cable->Init(path, socket->color->color);
        cable->rope->RecalculateRestLength();
        cable->cursor->SetPositionParameter(cable->rope->RestLength());
        cable->cursor->SetDirection(true);
        cable->Pin(racer, Vector3(0.f), socket->lumoCollider.Get(), socket->anchorOffset);
        cable->ChangeLength(length);
        return cable;
    }

    /// An animator controller with the two bools that doors and door sockets drive.
    engine::AnimatorController* Controller() {
        if (!controller) {
            controller = std::make_unique<engine::AnimatorController>();
            std::string error;
            const engine::Json j = engine::Json::parse(R"({
                "parameters": [{"name": "IsOpen", "type": "bool"}, {"name": "IsConnected", "type": "bool"}],
                "states": [{"name": "Idle"}]})");
            EXPECT_TRUE(engine::AnimatorController::FromJson(j, *controller, error)) << error;
        }
        return controller.get();
    }

    /// A door: an animator on a leaf below it and a solid box that blocks the way while closed.
    Door* MakeDoor(const std::string& name, bool open, const Vector3& at = Vector3(0.f, 0.f, 20.f)) {
        auto root = std::make_unique<engine::SceneObject>(name);
        root->GetTransform().SetPosition(at);
        auto* door = root->AddComponent<Door>();
        door->isOpen = open;
        root->AddComponent<engine::BoxCollider>()->size = Vector3(4.f, 2.f, 0.5f);
        auto leaf = std::make_unique<engine::SceneObject>("Leaf");
        auto* anim = leaf->AddComponent<engine::Animator>();
        anim->controller = Controller();
        door->SetAnim(anim);
        root->AdoptChild(std::move(leaf));
        return scene.Adopt(std::move(root), &level->GetTransform())->Find<Door>();
    }

    /// A door socket accepting `colours` that switches `doors`.
    DoorTrigger* DoorSocket(const std::string& name, const Vector3& at, std::vector<std::string> colours,
                            std::vector<Door*> doors) {
        engine::SceneObject* o = scene.CreateObject(name, &level->GetTransform());
        o->GetTransform().SetPosition(at);
        o->AddComponent<engine::BoxCollider>()->isTrigger = true;
        auto* accepted = o->AddComponent<ColorListRopeString>();
        accepted->colors = std::move(colours);
        auto* anim = o->AddComponent<engine::Animator>();
        anim->controller = Controller();
        auto* socket = o->AddComponent<DoorTrigger>();
        socket->acceptColors = accepted;
        socket->lumoCollider = o->AddComponent<lumo::ColliderWrapper>();
        socket->anim = anim;
        for (Door* d : doors) socket->doors.push_back(d);
        return socket;
    }

    void Frames(int n) {
        for (int i = 0; i < n; ++i) scene.Frame(DT);
    }

    // Assets first: they outlive the scene that refers to them.
    CoreDef def;
    std::vector<std::unique_ptr<engine::Material>> materials;
    std::unique_ptr<engine::AnimatorController> controller;
    lumo::RopeBlueprint blueprintBase;
    std::unique_ptr<engine::SceneObject> cableTemplate;
    engine::Scene scene;
    std::unique_ptr<engine::PhysicsWorld> world;
    engine::SceneObject* level = nullptr;
    lumo::Solver* solver = nullptr;
};

}  // namespace cabletest
