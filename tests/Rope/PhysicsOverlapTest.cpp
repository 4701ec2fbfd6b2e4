// The Verlet ropes' collider search on a real physics world: what a hit carries, and nodes of a
// falling rope coming to rest on a real box collider.
#include <gtest/gtest.h>

#include <array>
#include <memory>

#include "Rope/PhysicsOverlap.h"
#include "Rope/Rope.h"
#include "Rope/RopeTypes.h"
#include "engine/core/Scene.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/Physics.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/SphereCollider.h"

namespace {

using engine::Vector3;
using engine::Vector4;

// Every rope in this file uses the physics query as its default; later tests get none again.
struct DefaultQueryGuard {
    DefaultQueryGuard() { Rope::UsePhysicsOverlap(); }
    ~DefaultQueryGuard() { Rope::Rope::SetDefaultOverlapQuery(nullptr); }
};

struct PhysicsScene {
    engine::Scene scene;
    std::unique_ptr<engine::PhysicsWorld> physics;
    PhysicsScene() {
        engine::RegisterPhysicsTypes();
        Rope::RegisterRopeTypes();
        physics = std::make_unique<engine::PhysicsWorld>(scene);
    }
};

TEST(VerletPhysicsOverlap, HitsCarryTheBoxOfTheColliderFound) {
    PhysicsScene w;
    auto* crate = w.scene.CreateObject("Crate");
    crate->GetTransform().SetPosition({2.f, 0.f, 0.f});
    crate->GetTransform().SetLocalScale(Vector3(2.f));
    auto* box = crate->AddComponent<engine::BoxCollider>();
    box->center = {0.f, 0.5f, 0.f};
    auto* ball = w.scene.CreateObject("Ball");
    ball->GetTransform().SetPosition({-2.f, 0.f, 0.f});
    auto* sphere = ball->AddComponent<engine::SphereCollider>();
    // A sphere collider on an object that also has a box: reported through the box.
    auto* both = w.scene.CreateObject("Both");
    both->GetTransform().SetPosition({0.f, 0.f, 6.f});
    auto* bothSphere = both->AddComponent<engine::SphereCollider>();
    auto* bothBox = both->AddComponent<engine::BoxCollider>();
    bothBox->size = {0.2f, 0.2f, 0.2f};

    std::array<Rope::OverlapHit, Rope::Rope::COLLIDER_BUFFER_SIZE> hits{};
    ASSERT_EQ(Rope::PhysicsOverlapQuery({2.f, 1.f, 0.f}, 0.5f, hits.data(), 8), 1);
    EXPECT_TRUE(hits[0].isBox);
    EXPECT_EQ(hits[0].instanceId, box->Id());
    EXPECT_EQ(hits[0].center, Vector3(0.f, 0.5f, 0.f));
    EXPECT_EQ(hits[0].size, Vector3(1.f));
    const Vector3 local = Vector3(hits[0].worldToLocal * Vector4(2.f, 1.f, 0.f, 1.f));
    EXPECT_NEAR(glm::length(local - Vector3(0.f, 0.5f, 0.f)), 0.f, 1e-5f);

    ASSERT_EQ(Rope::PhysicsOverlapQuery({-2.f, 0.f, 0.f}, 0.1f, hits.data(), 8), 1);
    EXPECT_FALSE(hits[0].isBox);
    EXPECT_EQ(hits[0].instanceId, sphere->Id());

    const int found = Rope::PhysicsOverlapQuery({0.f, 0.f, 6.f}, 0.1f, hits.data(), 8);
    ASSERT_GE(found, 1);
    for (int i = 0; i < found; ++i) {
        EXPECT_TRUE(hits[static_cast<size_t>(i)].isBox);
        EXPECT_EQ(hits[static_cast<size_t>(i)].instanceId, bothBox->Id());
    }
    (void)bothSphere;

    // No room, nothing there.
    EXPECT_EQ(Rope::PhysicsOverlapQuery({2.f, 1.f, 0.f}, 0.5f, hits.data(), 0), 0);
    EXPECT_EQ(Rope::PhysicsOverlapQuery({2.f, 1.f, 0.f}, 0.5f, nullptr, 8), 0);
    EXPECT_EQ(Rope::PhysicsOverlapQuery({50.f, 0.f, 0.f}, 0.5f, hits.data(), 8), 0);
}

TEST(VerletPhysicsOverlap, NoPhysicsWorldFindsNothing) {
    engine::Scene scene;  // the current scene, without a world
    std::array<Rope::OverlapHit, 8> hits{};
    EXPECT_EQ(Rope::PhysicsOverlapQuery({0.f, 0.f, 0.f}, 10.f, hits.data(), 8), 0);
}

struct RestCase {
    const char* name;
    Vector3 boxAt;        // centre of a 20 x 2 x 20 box
    bool expectResting;   // true: the rope comes to lie at y = 0 on the box's top
};

class VerletRopeOnBox : public ::testing::TestWithParam<RestCase> {};

TEST_P(VerletRopeOnBox, FallingNodesComeToRestOnARealBoxCollider) {
    const RestCase c = GetParam();
    PhysicsScene w;
    DefaultQueryGuard guard;
    auto* floor = w.scene.CreateObject("Floor");
    floor->GetTransform().SetPosition(c.boxAt);
    auto* box = floor->AddComponent<engine::BoxCollider>();
    box->size = {20.f, 2.f, 20.f};

    // 36 nodes of 0.1 laid level at y = 0.3 from the held first node; they fall from there.
    auto* obj = w.scene.CreateObject("Rope");
    obj->SetActive(false);
    obj->GetTransform().SetPosition({0.f, 0.3f, 0.f});
    auto* rope = obj->AddComponent<Rope::Rope>();
    rope->totalNodes = 36;
    rope->nodeDistance = 0.1f;
    rope->origin = &obj->GetTransform();
    obj->SetActive(true);
    for (size_t i = 0; i < rope->Nodes().size(); ++i)
        rope->Nodes()[i] = Rope::VerletNode(Vector3(0.1f * static_cast<float>(i), 0.3f, 0.f));

    float lowest = INFINITY;
    for (int frame = 0; frame < 100; ++frame) {
        w.scene.Frame(0.02f);
        for (const Rope::VerletNode& n : rope->Nodes()) lowest = std::min(lowest, n.position.y);
    }
    const Vector3 end = rope->Nodes().back().position;
    if (c.expectResting) {
        ASSERT_EQ(rope->CollisionCount(), 1);
        EXPECT_EQ(rope->Collision(0).id, box->Id());
        EXPECT_GT(lowest, -0.01f);
        EXPECT_NEAR(end.y, 0.f, 0.01f);
    } else {
        EXPECT_EQ(rope->CollisionCount(), 0);
        EXPECT_LT(lowest, -1.f);  // swung down past where the box's top would be
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, VerletRopeOnBox,
                         ::testing::Values(RestCase{"BoxUnderTheRope", {0.f, -1.f, 0.f}, true},
                                           RestCase{"BoxElsewhere", {40.f, -1.f, 0.f}, false}),
                         [](const auto& tp) { return std::string(tp.param.name); });

}  // namespace
