// Programs made ready before the first frame: once PreparePrograms ran, no frame builds one,
// whatever the scene's meshes come to need (near or fogged, in a shadow or not, one side or both,
// opaque or see-through), and the picture is the one a renderer that built them on the way draws.
#include "RenderFixture.h"

using namespace engine;
using render_test::OffscreenTest;
using render_test::Picture;

namespace {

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
    void BuildScene(const PrepareCase& c) {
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
        cardRenderer = AddMesh("Card", planeMesh, &card, {2, 1, 4});
        paneRenderer = AddMesh("Pane", boxMesh, &pane, {-2, 0.5f, 3});
    }

    Mesh floorMesh = render_test::MakeMesh(PrimitiveShape::BOX, {30, 1, 60});
    Mesh boxMesh = render_test::MakeMesh(PrimitiveShape::BOX);
    Mesh planeMesh = render_test::MakeMesh(PrimitiveShape::PLANE, {1, 1, 2});
    Material ground, props, card, pane;
    Camera* cam = nullptr;
    MeshRenderer *box = nullptr, *cardRenderer = nullptr, *paneRenderer = nullptr;
};

TEST_P(ProgramPrepareTest, NoFrameBuildsAProgramOnceTheyArePrepared) {
    BuildScene(GetParam());
    ASSERT_GT(renderer->PreparePrograms(), 0);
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
    ASSERT_EQ(prepared.rgba.size(), builtOnTheWay.rgba.size());
    int differing = 0;
    for (size_t i = 0; i < prepared.rgba.size(); ++i)
        differing += std::abs(int(prepared.rgba[i]) - int(builtOnTheWay.rgba[i])) > 2;
    EXPECT_EQ(differing, 0) << "preparing the programs leaves nothing behind in the picture";
}

INSTANTIATE_TEST_SUITE_P(Scenes, ProgramPrepareTest,
                         ::testing::Values(PrepareCase{"FogAndShadows", true, true, 0.f},
                                           PrepareCase{"SoftShadows", true, true, 1.5f},
                                           PrepareCase{"ShadowsNoFog", false, true, 0.f},
                                           PrepareCase{"NeitherFogNorShadows", false, false, 0.f}),
                         [](const ::testing::TestParamInfo<PrepareCase>& p) { return std::string(p.param.name); });

}  // namespace
