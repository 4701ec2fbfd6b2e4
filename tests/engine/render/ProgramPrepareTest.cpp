// Programs made ready ahead of need: once PreparePrograms ran, the first picture builds what it
// shows and no frame after it builds one, whatever the scene's meshes come to need (near or
// fogged, in a shadow or not, one side or both, opaque or see-through), and the picture is the one
// a renderer that built them on the way draws. The rest, and what only templates need (sections
// added later, and what their components copy), is made ready in the pictures after the first,
// a little at a time and without changing them. A view held back for its programs shows the
// backdrop until they are ready and then fades in.
#include "RenderFixture.h"
#include "engine/core/Instantiate.h"
#include "engine/core/TypeRegistry.h"

using namespace engine;
using render_test::OffscreenTest;
using render_test::Picture;

namespace {

/// Bytes of the two pictures (of one size) more than 2 apart.
int Differing(const Picture& a, const Picture& b) {
    EXPECT_EQ(a.rgba.size(), b.rgba.size());
    int differing = 0;
    for (size_t i = 0; i < std::min(a.rgba.size(), b.rgba.size()); ++i) differing += std::abs(int(a.rgba[i]) - int(b.rgba[i])) > 2;
    return differing;
}

// Copies a template while the game runs, as a prop copies its flags.
struct CopiesLater : Component {
    Ref<SceneObject> prefab;
    template <class V> void Visit(V& v) { v("prefab", prefab); }
};

struct PrepareCase {
    const char* name;
    bool fog;
    bool shadows;
    float softness;  // the light's: 0 one lookup, above 0 four
};

class ProgramPrepareTest : public OffscreenTest, public ::testing::WithParamInterface<PrepareCase> {
protected:
    /// A lit floor, a box standing on it, a double-sided card and a see-through pane, all under a
    /// sun, seen from above at an angle: reaching from near the camera to well past the fog's
    /// start.
    void BuildScene(const PrepareCase& c, bool cardAndPane = true) {
        cam = AddCamera({0, 6, -8}, {0, 0, 6});
        cam->fogStart = 12.f;
        cam->fogEnd = c.fog ? 40.f : 0.f;
        SceneObject* sun = scene->CreateObject("Sun");
        sun->GetTransform().SetEulerAngles({55, -30, 0});
        Light* light = sun->AddComponent<Light>();
        light->shadows = c.shadows;
        light->shadowSoftness = c.softness;
        card.doubleSided = true;
        card.color = Color(0.9f, 0.8f, 0.2f);
        pane.color = Color(0.3f, 0.5f, 1.f, 0.5f);
        AddMesh("Floor", floorMesh, &ground, {0, -0.5f, 20});
        box = AddMesh("Box", boxMesh, &props, {0, 0.5f, 2});
        if (!cardAndPane) return;
        cardRenderer = AddMesh("Card", planeMesh, &card, {2, 1, 4});
        paneRenderer = AddMesh("Pane", boxMesh, &pane, {-2, 0.5f, 3});
    }

    /// A section template kept outside the scene: the double-sided card on a child switched off
    /// (shown later), and a component that copies the see-through pane's template.
    void BuildSectionTemplate() {
        static const bool registered = [] {
            TypeRegistry::Instance().Register<CopiesLater>("test.CopiesLater");
            return true;
        }();
        (void)registered;
        auto* paneMesh = paneTemplate.AddComponent<MeshRenderer>();
        paneMesh->mesh = &boxMesh;
        paneMesh->SetSharedMaterial(&pane);
        SceneObject* cardObject = section.AdoptChild(std::make_unique<SceneObject>("Card"));
        cardObject->SetActive(false);
        auto* cardMesh = cardObject->AddComponent<MeshRenderer>();
        cardMesh->mesh = &planeMesh;
        cardMesh->SetSharedMaterial(&card);
        section.AddComponent<CopiesLater>()->prefab = &paneTemplate;
    }

    /// The section and its pane copied into the scene in front of the camera, the card shown.
    void AddSection() {
        SceneObject* holder = scene->CreateObject("Sections");
        SceneObject* copy = Instantiate(section, &holder->GetTransform());
        copy->GetTransform().SetPosition({2, 1, 4});
        copy->Child(0).SetActive(true);
        Instantiate(paneTemplate, &holder->GetTransform())->GetTransform().SetPosition({-2, 0.5f, 3});
    }

    SceneObject section{"Section"}, paneTemplate{"Pane"};

    Mesh floorMesh = render_test::MakeMesh(PrimitiveShape::BOX, {30, 1, 60});
    Mesh boxMesh = render_test::MakeMesh(PrimitiveShape::BOX);
    Mesh planeMesh = render_test::MakeMesh(PrimitiveShape::PLANE, {1, 1, 2});
    Material ground, props, card, pane;
    Camera* cam = nullptr;
    MeshRenderer *box = nullptr, *cardRenderer = nullptr, *paneRenderer = nullptr;
};

TEST_P(ProgramPrepareTest, NoFrameAfterTheFirstBuildsAProgram) {
    BuildScene(GetParam());
    ASSERT_GT(renderer->PreparePrograms(), 0);
    // Near the camera, out of the fog: the first picture draws with some of the programs only.
    box->GetTransform().SetPosition({0, 0.5f, 2});
    ASSERT_TRUE(renderer->Render());
    EXPECT_GT(renderer->Stats().programsBuilt, 0) << "the first picture builds what it shows";
    for (int frame = 1; renderer->ProgramsLeftToPrepare() > 0; ++frame) {
        ASSERT_LT(frame, 100) << "the programs left for later never got ready";
        ASSERT_TRUE(renderer->Render());
        EXPECT_EQ(renderer->Stats().programsBuilt, 0) << "picture " << frame << " of an unchanged scene";
    }
    // Each step brings something new into the picture: far into the fog, into the box's shadow
    // and out of the map, the see-through pane turned opaque, everything moving each frame.
    const Vector3 places[] = {{0, 0.5f, 2}, {0, 0.5f, 30}, {1, 0.5f, 5}, {-6, 0.5f, 45}, {0, 3, 8}};
    for (const Vector3& at : places) {
        for (MeshRenderer* r : {box, cardRenderer, paneRenderer})
            r->GetTransform().SetPosition(at + (r == box ? Vector3(0.f) : Vector3(r == cardRenderer ? 1.5f : -1.5f, 0, 1)));
        pane.color.a = pane.color.a < 1.f ? 1.f : 0.5f;
        for (int frame = 0; frame < 3; ++frame) {
            ASSERT_TRUE(renderer->Render());
            EXPECT_EQ(renderer->Stats().programsBuilt, 0) << "with the box at z = " << at.z << ", frame " << frame;
        }
    }
}

TEST_P(ProgramPrepareTest, PreparedProgramsDrawThePictureOfProgramsBuiltOnTheWay) {
    BuildScene(GetParam());
    const Picture builtOnTheWay = Draw();
    EXPECT_GT(renderer->Stats().programsBuilt, 0) << "a renderer that prepared nothing builds its programs in the first frame";

    // The same scene from a renderer that prepared everything first.
    renderer.reset();
    renderer = std::make_unique<Renderer>(*scene, *device);
    ASSERT_GT(renderer->PreparePrograms(), 0);
    const Picture prepared = Draw();
    EXPECT_EQ(Differing(prepared, builtOnTheWay), 0) << "preparing the programs leaves nothing behind in the picture";
}

TEST_P(ProgramPrepareTest, WhatOnlyTemplatesNeedIsReadyBeforeTheyAreCopied) {
    BuildScene(GetParam(), false);
    BuildSectionTemplate();
    const SceneObject* templates[] = {&section};
    ASSERT_GT(renderer->PreparePrograms(templates), 0);
    const Picture first = Draw();
    EXPECT_EQ(renderer->Stats().programsPrepared, 0) << "the first picture waits for nothing it does not show";
    ASSERT_GT(renderer->ProgramsLeftToPrepare(), 0) << "the card and the pane need programs the scene does not";
    for (int frame = 1; renderer->ProgramsLeftToPrepare() > 0; ++frame) {
        ASSERT_LT(frame, 100) << "the programs left for later never got ready";
        const Picture later = Draw();
        EXPECT_GT(renderer->Stats().programsPrepared, 0);
        EXPECT_LE(renderer->Stats().programsPrepared, Renderer::LATER_PROGRAMS_PER_PICTURE);
        EXPECT_EQ(renderer->Stats().programsBuilt, 0);
        EXPECT_EQ(later.rgba, first.rgba) << "preparing a program changed picture " << frame;
    }
    AddSection();
    for (int frame = 0; frame < 3; ++frame) {
        ASSERT_TRUE(renderer->Render());
        EXPECT_EQ(renderer->Stats().programsBuilt, 0) << "frame " << frame << " after the section came";
    }
}

TEST_P(ProgramPrepareTest, WithoutTheTemplatesTheSectionsFirstFrameBuildsItsPrograms) {
    BuildScene(GetParam(), false);
    BuildSectionTemplate();
    ASSERT_GT(renderer->PreparePrograms(), 0);
    for (int frame = 0; frame == 0 || renderer->ProgramsLeftToPrepare() > 0; ++frame) {
        ASSERT_LT(frame, 100) << "the programs left for later never got ready";
        ASSERT_TRUE(renderer->Render());
    }
    AddSection();
    ASSERT_TRUE(renderer->Render());
    EXPECT_GT(renderer->Stats().programsBuilt, 0) << "the card's and the pane's programs were never asked for";
}

// A first picture that must come at once: the view waits behind the backdrop for its programs,
// one made ready a picture, then fades in without building any on the spot, and ends as the
// picture of a renderer that never held it back.
TEST_P(ProgramPrepareTest, AHeldViewFadesInOnceItsProgramsAreReady) {
    BuildScene(GetParam());
    // A rope behind the camera: out of the picture, yet its program is asked for while the view
    // is collected.
    Material rope;
    rope.shader = ShaderKind::VERLET_ROPE;
    AddMesh("Rope", boxMesh, &rope, {0, 0.5f, -30});
    ASSERT_GT(renderer->PreparePrograms(), 0);
    renderer->FadeInWhenReady();
    const Color horizon = cam->skyHorizonColor;
    auto isBackdrop = [&](const Picture& p) {
        for (size_t i = 0; i < p.rgba.size(); i += 4)
            if (std::abs(p.rgba[i] - int(horizon.r * 255.f + 0.5f)) > 1 || std::abs(p.rgba[i + 1] - int(horizon.g * 255.f + 0.5f)) > 1 ||
                std::abs(p.rgba[i + 2] - int(horizon.b * 255.f + 0.5f)) > 1)
                return false;
        return true;
    };
    Picture first = Draw();
    EXPECT_TRUE(renderer->Stats().heldBack);
    EXPECT_EQ(renderer->Stats().programsBuilt, 0) << "the first held picture builds nothing";
    EXPECT_EQ(renderer->Stats().programsPrepared, 0);
    EXPECT_TRUE(isBackdrop(first));
    int held = 1;
    for (;; ++held) {
        ASSERT_LT(held, 30) << "the view never got its programs";
        const Picture p = Draw();
        if (!renderer->Stats().heldBack) break;  // the first picture of the fade
        EXPECT_EQ(renderer->Stats().programsBuilt, 0) << "held picture " << held;
        EXPECT_EQ(renderer->Stats().programsPrepared, 1) << "held picture " << held;
        EXPECT_TRUE(isBackdrop(p)) << "held picture " << held;
    }
    EXPECT_GT(held, 2) << "the view draws with a few programs";
    float lastVeil = 1.f;
    for (int fade = 1;; ++fade) {
        EXPECT_EQ(renderer->Stats().programsBuilt, 0) << "fading picture " << fade;
        EXPECT_EQ(renderer->Stats().programsPrepared, 0) << "nothing else is prepared while the view fades in";
        EXPECT_LT(renderer->Stats().veil, lastVeil) << "fading picture " << fade;
        lastVeil = renderer->Stats().veil;
        if (!renderer->FadingIn()) break;
        ASSERT_LT(fade, Renderer::FADE_IN_PICTURES) << "the fade does not end";
        ASSERT_TRUE(renderer->Render());
    }
    EXPECT_NEAR(lastVeil, 0.f, 0.01f);
    const Picture shown = Draw();
    EXPECT_EQ(renderer->Stats().veil, 0.f);
    EXPECT_FALSE(isBackdrop(shown));

    renderer.reset();
    renderer = std::make_unique<Renderer>(*scene, *device);
    ASSERT_GT(renderer->PreparePrograms(), 0);
    const Picture neverHeld = Draw();
    EXPECT_EQ(Differing(shown, neverHeld), 0) << "the faded-in view is the one drawn without holding it back";
}

// A race begins while the view is still held back: the next picture makes everything ready at
// once, the templates' programs too, and shows the view unveiled, as a renderer that never held
// it back draws it; no picture after it builds or prepares anything. Without a held view the
// call changes nothing.
TEST_P(ProgramPrepareTest, AViewShownAtOnceIsReadyInThatPicture) {
    BuildScene(GetParam(), false);
    BuildSectionTemplate();
    const SceneObject* templates[] = {&section};
    ASSERT_GT(renderer->PreparePrograms(templates), 0);
    renderer->FadeInWhenReady();
    ASSERT_TRUE(renderer->Render());
    ASSERT_TRUE(renderer->Stats().heldBack);
    renderer->ShowViewNow();
    const Picture atOnce = Draw();
    EXPECT_FALSE(renderer->Stats().heldBack);
    EXPECT_FALSE(renderer->FadingIn());
    EXPECT_EQ(renderer->Stats().veil, 0.f);
    EXPECT_EQ(renderer->Stats().programsBuilt, 0);
    EXPECT_GT(renderer->Stats().programsPrepared, 2) << "the view's programs and the templates'";
    EXPECT_EQ(renderer->ProgramsLeftToPrepare(), 0);
    AddSection();
    for (int frame = 0; frame < 3; ++frame) {
        ASSERT_TRUE(renderer->Render());
        EXPECT_EQ(renderer->Stats().programsBuilt, 0) << "frame " << frame << " after the section came";
        EXPECT_EQ(renderer->Stats().programsPrepared, 0) << "frame " << frame << " after the section came";
    }

    scene->FindRoot("Sections")->SetActive(false);
    renderer.reset();
    renderer = std::make_unique<Renderer>(*scene, *device);
    ASSERT_GT(renderer->PreparePrograms(templates), 0);
    EXPECT_EQ(Differing(Draw(), atOnce), 0) << "the view shown at once is the one drawn without holding it back";
    const int left = renderer->ProgramsLeftToPrepare();
    ASSERT_GT(left, Renderer::LATER_PROGRAMS_PER_PICTURE) << "the templates' programs wait for later pictures";
    renderer->ShowViewNow();  // nothing held: nothing to hurry
    ASSERT_TRUE(renderer->Render());
    EXPECT_EQ(renderer->Stats().programsPrepared, Renderer::LATER_PROGRAMS_PER_PICTURE);
    EXPECT_EQ(renderer->ProgramsLeftToPrepare(), left - Renderer::LATER_PROGRAMS_PER_PICTURE);
}

INSTANTIATE_TEST_SUITE_P(Scenes, ProgramPrepareTest,
                         ::testing::Values(PrepareCase{"FogAndShadows", true, true, 0.f},
                                           PrepareCase{"SoftShadows", true, true, 1.5f},
                                           PrepareCase{"ShadowsNoFog", false, true, 0.f},
                                           PrepareCase{"NeitherFogNorShadows", false, false, 0.f}),
                         [](const ::testing::TestParamInfo<PrepareCase>& p) { return std::string(p.param.name); });

}  // namespace
