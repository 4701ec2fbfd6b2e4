// Render components as template parts: registered by name, copied with their settings.
#include <gtest/gtest.h>

#include "RenderFixture.h"
#include "engine/core/Instantiate.h"
#include "engine/core/TypeRegistry.h"
#include "engine/render/ParticleSystem.h"
#include "engine/render/anim/Animator.h"

using namespace engine;

// Looks each component name up in the registry for its clone and read entries, then builds an
// object with a child, copies it twice with Instantiate and compares the copies with the original.
// The first copy is taken while the renderer still uses the shared material, the second once it
// has its own, so the order of these steps matters.
TEST(RenderTypes, RegisteredByNameAndCopiedWithTheirFields) {
    render_test::RegisterOnce();
    const char* names[] = {"Camera", "Light", "MeshRenderer", "SkinnedMeshRenderer", "TubeRenderer",
                           "VerletRopeRenderer", "ParticleSystem", "LineRenderer", "TextMesh", "Animator"};
    for (const char* n : names) {
        const ComponentType* t = TypeRegistry::Instance().Find(n);
        // Stops the test on an unknown name, because the next two checks read through the pointer.
        ASSERT_NE(t, nullptr) << n;
        EXPECT_NE(t->clone, nullptr) << n;
        EXPECT_NE(t->read, nullptr) << n;
    }
    for (const char* n : {"Material", "Mesh", "AnimatorController"}) EXPECT_NE(TypeRegistry::Instance().FindAsset(n), nullptr) << n;

    Scene scene;
    Material shared;
    Mesh mesh = render_test::MakeMesh(PrimitiveShape::BOX);
    SceneObject* original = scene.CreateObject("Original");
    auto* r = original->AddComponent<MeshRenderer>();
    r->mesh = &mesh;
    r->SetSharedMaterial(&shared);
    r->tint = Color(1, 0, 0, 0.5f);
    SceneObject* child = scene.CreateObject("Fx", &original->GetTransform());
    auto* ps = child->AddComponent<ParticleSystem>();
    ps->main.maxParticles = 7;
    // Gives the original live particles, so that the copy's count of 0 shows that running state
    // stays behind while settings such as the limit of 7 come along.
    ps->Emit(3);

    SceneObject* copy = Instantiate(*original);
    ASSERT_NE(copy, nullptr);
    auto* rc = copy->Find<MeshRenderer>();
    ASSERT_NE(rc, nullptr);
    EXPECT_EQ(rc->SharedMaterial(), &shared) << "a copy shares the material, like the original";
    EXPECT_EQ(rc->mesh.Get(), &mesh);
    EXPECT_EQ(rc->tint, Color(1, 0, 0, 0.5f));
    auto* pc = copy->FindInDescendants<ParticleSystem>();
    ASSERT_NE(pc, nullptr);
    EXPECT_EQ(pc->main.maxParticles, 7);
    EXPECT_EQ(pc->ParticleCount(), 0) << "particles are not copied";

    // A private material stays private to each copy.
    Material* own = r->InstanceMaterial();
    own->color = Color(0, 1, 0);
    SceneObject* copy2 = Instantiate(*original);
    auto* r2 = copy2->Find<MeshRenderer>();
    EXPECT_NE(r2->SharedMaterial(), own);
    EXPECT_NE(r2->SharedMaterial(), &shared);
    EXPECT_EQ(r2->SharedMaterial()->color, Color(0, 1, 0));
    // Turns the copy's material blue; if both renderers still pointed at one material, own would
    // lose its green too.
    r2->SharedMaterial()->color = Color(0, 0, 1);
    EXPECT_EQ(own->color, Color(0, 1, 0));
}
