#pragma once
// Rope tests on the physics layer: a RopeWorld with a physics world, racers made the way the
// game makes them (RigidBody, upright capsule and the two rope wrappers, driven like a walker),
// trigger sockets, and cables between the two.
#include <memory>

#include "RopeWorld.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/CapsuleCollider.h"
#include "engine/physics/Physics.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/RigidBody.h"

namespace ropetest {

inline const Vector3 SOCKET{0.f, 0.5f, 0.f};
// The racer's wrapper keeps its own cable's particles out of its capsule (the cable is pinned
// at the capsule's centre); everything else still collides with it.
inline const lumo::Filter RACER_FILTER = lumo::MakeFilter(2, 0xFFFE);

// The solver is created first and the physics world after it: the solver's system order, not
// the order of creation, must put the rope step after the bodies' step.
struct PhysicsRopeWorld : RopeWorld {
    std::unique_ptr<engine::PhysicsWorld> physics;

    PhysicsRopeWorld() {
        engine::RegisterPhysicsTypes();
        physics = std::make_unique<engine::PhysicsWorld>(scene);
    }

    struct Racer {
        engine::RigidBody* rigid;
        lumo::RigidBodyWrapper* body;
        lumo::ColliderWrapper* collider;
        Driver* driver;
    };
    /// RigidBody + upright CapsuleCollider + the two rope wrappers, driven like a walker.
    Racer MakeRacer(const Vector3& at) {
        auto* obj = scene.CreateObject("Racer");
        obj->GetTransform().SetPosition(at);
        auto* rb = obj->AddComponent<engine::RigidBody>();
        rb->fixedRotation = true;
        auto* capsule = obj->AddComponent<engine::CapsuleCollider>();
        capsule->radius = 0.3f;
        capsule->height = 1.2f;
        capsule->center = {0.f, 0.6f, 0.f};
        auto* body = obj->AddComponent<lumo::RigidBodyWrapper>();
        auto* wrapper = obj->AddComponent<lumo::ColliderWrapper>();
        wrapper->filter = RACER_FILTER;
        auto* driver = obj->AddComponent<Driver>();
        driver->body = body;
        return {rb, body, wrapper, driver};
    }

    /// A static trigger box (the socket) with a wrapper the cable is pinned to.
    lumo::ColliderWrapper* Socket(const Vector3& at) {
        auto* obj = scene.CreateObject("Socket");
        obj->GetTransform().SetPosition(at);
        auto* box = obj->AddComponent<engine::BoxCollider>();
        box->isTrigger = true;
        return obj->AddComponent<lumo::ColliderWrapper>();
    }

    /// A cable from the racer to the socket with rest length `length`.
    lumo::Rope* Cable(const Racer& racer, lumo::ColliderWrapper* socket, float length) {
        lumo::Rope* rope = Tether(racer.collider, socket);
        rope->GetSceneObject().Find<lumo::RopeCursor>()->ChangeLength(length);
        return rope;
    }
};

}  // namespace ropetest
