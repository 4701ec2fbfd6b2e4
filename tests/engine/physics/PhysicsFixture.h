#pragma once
// Shared set-up of the physics tests: a scene with a physics world, one physics step per frame,
// and a component that records the trigger reports its object receives.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/core/Layers.h"
#include "engine/core/Scene.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Transform.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/CapsuleCollider.h"
#include "engine/physics/Physics.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/RigidBody.h"
#include "engine/physics/SphereCollider.h"

namespace tr::test {

// Records "enter <other>", "stay <other>", "exit <other>" with the physics step they came in.
class TriggerRecorder : public engine::Component {
public:
    struct Event {
        std::string kind;
        std::string other;
        int step;
    };
    std::vector<Event> events;
    int* stepCounter = nullptr;

    int Count(const std::string& kind) const {
        int n = 0;
        for (const Event& e : events) n += e.kind == kind;
        return n;
    }

protected:
    void OnTriggerEntered(engine::Collider& c) override { Add("enter", c); }
    void OnTriggerStaying(engine::Collider& c) override { Add("stay", c); }
    void OnTriggerExited(engine::Collider& c) override { Add("exit", c); }

private:
    void Add(const char* kind, engine::Collider& c) {
        events.push_back({kind, c.Name(), stepCounter ? *stepCounter : -1});
    }
};

class PhysicsTest : public ::testing::Test {
protected:
    static constexpr float STEP = 0.02f;
    /// The layers these tests name (the engine knows only "Default"); every pair meets.
    static constexpr const char* TEST_LAYERS = R"({"layers": ["Default", "Ground", "PathFindingPath", "Wall", "Door"]})";

    void SetUp() override {
        ASSERT_TRUE(engine::Layers::LoadFromText(TEST_LAYERS, "test-layers.json"));
        world = std::make_unique<engine::PhysicsWorld>(scene);
    }
    void TearDown() override {
        world.reset();  // the world goes before its scene
        engine::Layers::ResetToDefaults();
    }

    /// Runs `n` frames of exactly one physics step each.
    void Steps(int n) {
        for (int i = 0; i < n; ++i) {
            ++step;
            scene.Frame(STEP);
        }
    }

    engine::SceneObject* Make(const std::string& name, const engine::Vector3& position, int layer = 0) {
        engine::SceneObject* o = scene.CreateObject(name);
        o->SetLayer(layer);
        o->GetTransform().SetPosition(position);
        return o;
    }
    engine::BoxCollider* AddBox(engine::SceneObject* o, const engine::Vector3& size, bool trigger = false) {
        auto* b = o->AddComponent<engine::BoxCollider>();
        b->size = size;
        b->isTrigger = trigger;
        Sync();
        return b;
    }
    engine::SphereCollider* AddSphere(engine::SceneObject* o, float radius, bool trigger = false) {
        auto* s = o->AddComponent<engine::SphereCollider>();
        s->radius = radius;
        s->isTrigger = trigger;
        Sync();
        return s;
    }
    /// A dynamic ball of radius 0.5 with a recorder.
    engine::RigidBody* Ball(const std::string& name, const engine::Vector3& position, int layer = 0) {
        engine::SceneObject* o = Make(name, position, layer);
        auto* rb = o->AddComponent<engine::RigidBody>();
        rb->fixedRotation = true;
        AddSphere(o, 0.5f);
        Recorder(o);
        return rb;
    }
    /// Fields set after AddComponent reach the physics at the next step; tests that look at
    /// fixtures before stepping push them now.
    void Sync() {
        if (world) world->SyncTransforms();
    }
    TriggerRecorder* Recorder(engine::SceneObject* o) {
        auto* r = o->Find<TriggerRecorder>();
        if (!r) r = o->AddComponent<TriggerRecorder>();
        r->stepCounter = &step;
        return r;
    }

    engine::Scene scene;
    std::unique_ptr<engine::PhysicsWorld> world;
    int step = 0;
};

}  // namespace tr::test
