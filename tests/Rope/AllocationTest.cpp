// Running Verlet ropes allocate nothing per frame: snapshot (with the physics layer's query
// too), sub-steps, the points handed to the renderer's material, a garland's line and the
// bunting's flags riding it, and drawing them all off-screen reuse what creation and the first
// frames made. Counted through a replaced global operator new.
#include <gtest/gtest.h>

#include <cstdlib>
#include <new>

#include "support/AllocationCounter.h"

#include "BuntingKit.h"
#include "Rope/PhysicsOverlap.h"
#include "Rope/RopeTypes.h"
#include "engine/core/Scene.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/Physics.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/render/Camera.h"
#include "engine/render/GraphicsDevice.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/RenderTypes.h"
#include "engine/render/Renderer.h"
#include "engine/render/Shader.h"

namespace {
tr::AllocationWindow allocations;
}  // namespace


namespace {

TEST(VerletRopeAllocations, SteadyFramesAllocateNothing) {
    engine::Scene scene;
    auto* obj = scene.CreateObject("Rope");
    obj->SetActive(false);
    obj->GetTransform().SetPosition({0.f, 5.f, 0.f});
    obj->AddComponent<engine::VerletRopeRenderer>();
    auto* rope = obj->AddComponent<Rope::Rope>();
    rope->totalNodes = 60;
    rope->iterations = 10;
    rope->SetOverlapQuery([](const engine::Vector3& c, float, Rope::OverlapHit* out, int) {
        out[0] = Rope::OverlapHit{static_cast<int>(c.y * 4.f), true, {}, {1.f, 1.f, 1.f}, engine::Matrix4(1.f)};
        return 1;
    });
    obj->SetActive(true);
    for (int i = 0; i < 5; ++i) scene.Frame(1.f / 60.f);
    allocations.Reset();
    allocations.Start();
    for (int i = 0; i < 30; ++i) scene.Frame(1.f / 60.f);
    allocations.Stop();
    EXPECT_EQ(allocations.Total(), 0);
    EXPECT_GT(rope->CollisionCount(), 0);
}

TEST(VerletRopeAllocations, PhysicsQuerySnapshotAllocatesNothing) {
    engine::Scene scene;
    engine::PhysicsWorld physics(scene);
    auto* floor = scene.CreateObject("Floor");
    floor->GetTransform().SetPosition({0.f, 4.f, 0.f});
    floor->AddComponent<engine::BoxCollider>()->size = {10.f, 2.f, 10.f};
    auto* obj = scene.CreateObject("Rope");
    obj->SetActive(false);
    obj->GetTransform().SetPosition({0.f, 5.f, 0.f});
    auto* rope = obj->AddComponent<Rope::Rope>();
    rope->totalNodes = 60;
    rope->SetOverlapQuery(&Rope::PhysicsOverlapQuery);
    obj->SetActive(true);
    rope->SnapshotCollisions();
    allocations.Reset();
    allocations.Start();
    for (int i = 0; i < 30; ++i) rope->SnapshotCollisions();
    allocations.Stop();
    EXPECT_EQ(allocations.Total(), 0);
    EXPECT_EQ(rope->CollisionCount(), 1);
}

TEST(VerletRopeAllocations, BuntingSimulatedAndDrawnAllocatesNothingOnceWarm) {
    engine::RegisterRenderTypes();
    engine::RegisterPhysicsTypes();
    Rope::RegisterRopeTypes();
    engine::Scene scene;
    engine::PhysicsWorld physics(scene);
    engine::DeviceDesc desc;
    desc.kind = engine::BackendKind::OFFSCREEN;
    desc.width = 96;
    desc.height = 128;
    desc.samples = 0;
    std::string error;
    // Without off-screen rendering the ropes still simulate and hand their points over.
    std::unique_ptr<engine::GraphicsDevice> device = engine::GraphicsDevice::Create(desc, error);
    std::unique_ptr<engine::Renderer> renderer;
    if (device) renderer = std::make_unique<engine::Renderer>(scene, *device);
    engine::SceneObject* cam = scene.CreateObject("Camera");
    cam->GetTransform().SetPosition({0.f, 3.f, -8.f});
    cam->GetTransform().LookAt({0.f, 3.f, 0.f});
    cam->AddComponent<engine::Camera>();
    auto* post = scene.CreateObject("Post");  // a box the flags search around
    post->GetTransform().SetPosition({-3.f, 2.f, 0.f});
    post->AddComponent<engine::BoxCollider>()->size = {0.5f, 4.f, 0.5f};
    ropetest::BuntingKit kit(scene, 3.f, 4.f, 14, 0.5f);
    Rope::RopeBunting* bunting = kit.AddFlags(2, &Rope::PhysicsOverlapQuery);
    bunting->colors = {engine::Color(1, 0, 0), engine::Color(1, 1, 0)};
    kit.Hang();
    ASSERT_EQ(bunting->FlagCount(), 6);

    // The GL driver compiles its variants of our programs during the first frames (a software
    // driver allocates as it does); a second of frames brings every one of them in.
    for (int i = 0; i < 60; ++i) scene.Frame(1.f / 60.f);
    allocations.Reset();
    allocations.Start();
    for (int i = 0; i < 60; ++i) scene.Frame(1.f / 60.f);
    allocations.Stop();
    EXPECT_EQ(allocations.Total(), 0) << (renderer ? "drawn off-screen" : "not drawn: " + error);
    EXPECT_EQ(kit.line->PositionCount(), 14);
    const Rope::Rope* first = bunting->Flag(0)->Find<Rope::Rope>();
    EXPECT_EQ(first->Renderer()->SharedMaterial()->GetVectorArray(engine::shaders::ROPE_POINTS)[0],
              engine::Vector4(first->Nodes()[0].position, 1.f));
    renderer.reset();
    scene.Clear();
}

}  // namespace
