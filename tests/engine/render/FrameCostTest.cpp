// What the renderer leaves out to keep a frame cheap must not change the picture: meshes outside
// the view are skipped but still cast shadows into it, the shadow map is reused only while
// nothing that shapes it changed, a still view's meshes are put back from a copy only while
// nothing that shapes them changed, fog and the sky gradient come out where they belong.
#include "RenderFixture.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <string>

#include "engine/render/LineRenderer.h"
#include "engine/render/Shader.h"

using namespace engine;
using render_test::Flat;
using render_test::OffscreenTest;
using render_test::Picture;

namespace {
float Brightness(const Color& c) { return (c.r + c.g + c.b) / 3.f; }
}  // namespace

class FrameCostTest : public OffscreenTest {
protected:
    /// The picture's colour where `world` lands.
    Color At(const Picture& p, const Camera& cam, Vector3 world) const {
        Vector3 s = cam.WorldToScreenPoint(world);
        return p.At(static_cast<int>(s.x), p.height - 1 - static_cast<int>(s.y));
    }
    /// A camera 10 above the origin looking straight down (+z up the picture), and a sun
    /// shining down and towards +z.
    Camera* TopDown() {
        Camera* cam = AddCamera({0, 10, -0.01f}, {0, 0, 0});
        SceneObject* sun = scene->CreateObject("Sun");
        sun->GetTransform().SetEulerAngles({60, 0, 0});
        light = sun->AddComponent<Light>();
        return cam;
    }
    Light* light = nullptr;
};

TEST_F(FrameCostTest, MeshesOutsideTheViewAreLeftOutOfThePicture) {
    // From 10 up with a 60 degree view the ground shows about |x| < 4.3, |z| < 5.8.
    Mesh box = render_test::MakeMesh(PrimitiveShape::BOX);
    Material red = Flat(Color(1, 0, 0));
    Camera* cam = TopDown();
    light->shadows = false;
    struct Case {
        Vector3 at;
        bool seen;
    };
    const Case cases[] = {
        {{0, 0.5f, 0}, true},     // in the middle
        {{4.6f, 0.5f, 0}, true},  // straddling the right edge: partly in view
        {{12, 0.5f, 0}, false},   // beside the view
        {{0, 0.5f, -30}, false},  // below the picture
        {{0, 30, 0}, false},      // behind the camera
    };
    int seen = 0;
    for (const Case& c : cases) {
        AddMesh("Box", box, &red, c.at);
        seen += c.seen;
    }
    Picture p = Draw();
    EXPECT_EQ(renderer->Stats().meshes, seen);
    EXPECT_EQ(renderer->Stats().culled, static_cast<int>(std::size(cases)) - seen);
    EXPECT_TRUE(render_test::IsReddish(At(p, *cam, {0, 1, 0})));
    EXPECT_TRUE(render_test::IsReddish(p.At(W - 1, H / 2))) << "the box on the edge is drawn";
}

TEST_F(FrameCostTest, AMeshOutsideTheViewStillCastsItsShadowIntoIt) {
    Mesh plane = render_test::MakeMesh(PrimitiveShape::PLANE, {20, 1, 30});
    Mesh wall = render_test::MakeMesh(PrimitiveShape::BOX, {8, 6, 1});
    Material white = Flat(Color(0.9f, 0.9f, 0.9f), Shading::LIT);
    Camera* cam = TopDown();
    AddMesh("Ground", plane, &white, {0, 0, 0});
    // Below the picture (z < -5.8 on the ground, and its top is out of view too); its shadow
    // reaches from z = -6.5 to -6.5 + 6 / tan 60 = -3.04.
    AddMesh("Wall", wall, &white, {0, 3, -7});
    Picture p = Draw();
    EXPECT_EQ(renderer->Stats().culled, 1);
    EXPECT_EQ(renderer->Stats().shadowDraws, 2);
    const float shadowed = Brightness(At(p, *cam, {0, 0, -4.5f})), lit = Brightness(At(p, *cam, {0, 0, 0}));
    EXPECT_LT(shadowed, lit - 0.1f) << "shadow " << shadowed << " lit " << lit;
    EXPECT_NEAR(Brightness(At(p, *cam, {0, 0, -2.f})), lit, 0.02f) << "the shadow ends where it should";
}

TEST_F(FrameCostTest, ShadowMapIsRedrawnOnlyWhenSomethingThatShapesItChanged) {
    Mesh plane = render_test::MakeMesh(PrimitiveShape::PLANE, {20, 1, 20});
    Mesh tall = render_test::MakeMesh(PrimitiveShape::BOX, {1, 3, 1});
    Mesh wide = render_test::MakeMesh(PrimitiveShape::BOX, {3, 3, 1});
    Material white = Flat(Color(0.9f, 0.9f, 0.9f), Shading::LIT);
    Camera* cam = TopDown();
    AddMesh("Ground", plane, &white, {0, 0, 0});
    MeshRenderer* pillar = AddMesh("Pillar", tall, &white, {0, 1.5f, 0});
    Picture first = Draw();
    EXPECT_TRUE(renderer->Stats().shadowMapDrawn);
    Picture again = Draw();
    EXPECT_FALSE(renderer->Stats().shadowMapDrawn) << "nothing changed: the map still holds";
    EXPECT_EQ(first.rgba, again.rgba);

    struct Change {
        const char* what;
        void (*apply)(MeshRenderer& pillar, Light& light, Mesh& wide);
    };
    const Change changes[] = {
        {"the caster moved", [](MeshRenderer& p, Light&, Mesh&) { p.GetTransform().SetPosition({2, 1.5f, 0}); }},
        {"the caster got another mesh", [](MeshRenderer& p, Light&, Mesh& w) { p.mesh = &w; }},
        {"its mesh changed", [](MeshRenderer&, Light&, Mesh& w) { w.MarkChanged(); }},
        {"the sun turned", [](MeshRenderer&, Light& l, Mesh&) { l.GetTransform().SetEulerAngles({50, 20, 0}); }},
        {"the caster stopped casting", [](MeshRenderer& p, Light&, Mesh&) { p.castShadows = false; }},
    };
    for (const Change& c : changes) {
        c.apply(*pillar, *light, wide);
        Draw();
        EXPECT_TRUE(renderer->Stats().shadowMapDrawn) << c.what;
        Draw();
        EXPECT_FALSE(renderer->Stats().shadowMapDrawn) << c.what << ", then nothing";
    }

    // The redrawn map follows the caster: its shadow leaves the old place and shows at the new.
    pillar->castShadows = true;
    pillar->mesh = &tall;
    light->GetTransform().SetEulerAngles({60, 0, 0});
    pillar->GetTransform().SetPosition({0, 1.5f, 0});
    Picture before = Draw();
    pillar->GetTransform().SetPosition({3, 1.5f, 0});
    Picture after = Draw();
    const float lit = Brightness(At(before, *cam, {-3, 0, -3}));
    EXPECT_LT(Brightness(At(before, *cam, {0, 0, 1.4f})), lit - 0.1f);
    EXPECT_NEAR(Brightness(At(after, *cam, {0, 0, 1.4f})), lit, 0.02f);
    EXPECT_LT(Brightness(At(after, *cam, {3, 0, 1.4f})), lit - 0.1f);
}

TEST_F(FrameCostTest, MeshesSharingAMeshGoOutInOneDrawEachInItsOwnPlaceAndColour) {
    Mesh box = render_test::MakeMesh(PrimitiveShape::BOX);
    Mesh ball = render_test::MakeMesh(PrimitiveShape::SPHERE);
    Material red = Flat(Color(1, 0, 0)), green = Flat(Color(0, 1, 0)), blue = Flat(Color(0, 0, 1));
    Camera* cam = TopDown();
    light->shadows = false;
    AddMesh("Red", box, &red, {-2, 0.5f, 0});
    AddMesh("Green", box, &green, {0, 0.5f, 0});
    MeshRenderer* tinted = AddMesh("Blue", box, &blue, {2, 0.5f, 0});
    tinted->GetTransform().SetLocalScale({1.5f, 1.f, 1.5f});
    AddMesh("Ball", ball, &red, {0, 0.5f, 3});
    Picture p = Draw();
    EXPECT_EQ(renderer->Stats().meshes, 4);
    EXPECT_LT(renderer->Stats().drawCalls, renderer->Stats().meshes) << "the boxes share their mesh, so they share a draw";
    struct Spot {
        Vector3 at;
        Color colour;
    };
    const Spot spots[] = {{{-2, 1, 0}, {1, 0, 0}}, {{0, 1, 0}, {0, 1, 0}}, {{2.6f, 1, 0}, {0, 0, 1}}, {{0, 1, 3}, {1, 0, 0}}};
    for (const Spot& spot : spots) {
        Color c = At(p, *cam, spot.at);
        EXPECT_NEAR(c.r, spot.colour.r, 0.05f) << spot.at.x << " " << spot.at.z;
        EXPECT_NEAR(c.g, spot.colour.g, 0.05f) << spot.at.x << " " << spot.at.z;
        EXPECT_NEAR(c.b, spot.colour.b, 0.05f) << spot.at.x << " " << spot.at.z;
    }
    const Color between = At(p, *cam, {-1, 1, 0}), empty = At(p, *cam, {-3.5f, 1, -3});
    EXPECT_NEAR(between.r, empty.r, 0.05f) << "nothing between the boxes";
    EXPECT_NEAR(between.g, empty.g, 0.05f) << "nothing between the boxes";
}

TEST_F(FrameCostTest, AConvexMeshNoOtherShadowReachesIsShadedWithoutTheMapAsTheMapWouldShadeIt) {
    // A ball seen from the side, the sun at several heights: alone it is drawn without the map;
    // with a plate under it (which shadows none of it but is near enough to take the lookup) with
    // it. Every pixel of the ball must come out the same either way (within a shade or so where
    // the map's filter touches the edge of its lit side).
    Mesh ball = render_test::MakeMesh(PrimitiveShape::SPHERE, Vector3(2.f));
    Mesh plate = render_test::MakeMesh(PrimitiveShape::BOX, {2.4f, 0.2f, 2.4f});
    Material red = Flat(Color(0.9f, 0.2f, 0.2f), Shading::LIT), white = Flat(Color(0.9f, 0.9f, 0.9f), Shading::LIT);
    AddCamera({0, 1, -6}, {0, 1, 0});
    SceneObject* sun = scene->CreateObject("Sun");
    light = sun->AddComponent<Light>();
    AddMesh("Ball", ball, &red, {0, 1, 0});
    MeshRenderer* under = AddMesh("Plate", plate, &white, {0, -0.1f, 0});
    for (float elevation : {20.f, 45.f, 70.f}) {
        SCOPED_TRACE(elevation);
        sun->GetTransform().SetEulerAngles({elevation, 30, 0});
        under->SetEnabled(false);
        Picture alone = Draw();
        EXPECT_EQ(renderer->Stats().ownShadowOnly, 1);
        under->SetEnabled(true);
        Picture mapped = Draw();
        EXPECT_EQ(renderer->Stats().ownShadowOnly, 0);
        float worst = 0.f;
        int ballPixels = 0;
        for (int y = 0; y < alone.height; ++y)
            for (int x = 0; x < alone.width; ++x) {
                const Color a = alone.At(x, y), m = mapped.At(x, y);
                if (!(a.r > a.g + 0.1f && m.r > m.g + 0.1f)) continue;  // the ball in both
                ++ballPixels;
                worst = std::max({worst, std::fabs(a.r - m.r), std::fabs(a.g - m.g), std::fabs(a.b - m.b)});
            }
        EXPECT_GT(ballPixels, 500);
        EXPECT_LT(worst, 0.035f);
    }
}

TEST_F(FrameCostTest, ABallSmallOnScreenIsDrawnCoarserWithinAPixelOfItsOutline) {
    // A unit ball straight ahead at growing distances: near, all its triangles; far, a coarser
    // version, whose outline stays within a pixel of the ball's true one.
    Mesh ball = render_test::MakeMesh(PrimitiveShape::SPHERE);
    Material red = Flat(Color(1, 0, 0));
    Camera* cam = AddCamera({0, 0, 0}, {0, 0, 1});
    MeshRenderer* r = AddMesh("Ball", ball, &red, {0, 0, 2});
    const float pixelsPerUnit = static_cast<float>(H) * 0.5f / std::tan(cam->fieldOfView * 0.5f * math::DEG2RAD);
    const int fullTriangles = static_cast<int>(ball.Indices().size() / 3);
    for (float distance : {2.f, 4.f, 7.f, 12.f}) {
        SCOPED_TRACE(distance);
        r->GetTransform().SetPosition({0, 0, distance});
        Picture p = Draw();
        const bool near = distance < 3.f;
        EXPECT_EQ(renderer->Stats().coarser, near ? 0 : 1);
        if (near) EXPECT_EQ(renderer->Stats().triangles, fullTriangles);
        else EXPECT_LT(renderer->Stats().triangles, fullTriangles);
        int area = 0;
        for (int y = 0; y < p.height; ++y)
            for (int x = 0; x < p.width; ++x) area += render_test::IsReddish(p.At(x, y));
        // The true outline: a disc whose radius is the tangent of the half angle the ball is seen
        // under. The drawn one may fall inside it by a pixel on average all round, no more.
        const float radius = 0.5f / std::sqrt(distance * distance - 0.25f) * pixelsPerUnit;
        EXPECT_NEAR(static_cast<float>(area), math::PI * radius * radius, 2.f * math::PI * radius);
    }
}

TEST_F(FrameCostTest, AFrameHandedOverInPartsIsThePictureOfOneHandedOverWhole) {
    // Lit props of three meshes in shadow and sun on a floor, a see-through one among them: not
    // flushed at all, then after every draw, with the moving casters' map drawn between the
    // meshes that do not look it up and those that do. Order, depth, blending and the shadow map
    // must carry across the parts, pixel for pixel.
    EXPECT_EQ(renderer->SubmitTriangles(), device->RendersOnCpu() ? Renderer::SUBMIT_TRIANGLES : 0);
    Mesh box = render_test::MakeMesh(PrimitiveShape::BOX), ball = render_test::MakeMesh(PrimitiveShape::SPHERE),
         pole = render_test::MakeMesh(PrimitiveShape::CYLINDER, {0.5f, 3, 0.5f});
    Material white = Flat(Color(0.9f, 0.9f, 0.9f), Shading::LIT), orange = Flat(Color(1, 0.5f, 0.2f), Shading::LIT),
             glass = Flat(Color(0.3f, 0.6f, 1, 0.5f), Shading::LIT);
    TopDown();
    MeshRenderer* floor = AddMesh("Floor", box, &white, {0, -0.5f, 0});
    floor->GetTransform().SetLocalScale({12, 1, 12});
    floor->castShadows = false;
    for (int i = 0; i < 6; ++i) {
        Mesh& m = i % 3 == 0 ? box : i % 3 == 1 ? ball : pole;
        AddMesh("Prop", m, &orange, {static_cast<float>(i % 3) * 2.f - 2.f, 0.5f, static_cast<float>(i / 3) * 2.5f - 1.f});
    }
    AddMesh("Glass", box, &glass, {1, 1.5f, 0.2f});
    MeshRenderer* moved = AddMesh("Moved", ball, &orange, {-3, 0.5f, 3});
    renderer->SetSubmitTriangles(0);
    Picture whole = Draw();
    EXPECT_EQ(renderer->Stats().flushes, 0);
    // Moved away and back, so the moving casters are drawn into the map in the frame in parts.
    moved->GetTransform().SetPosition({-3, 0.5f, 2});
    Draw();
    moved->GetTransform().SetPosition({-3, 0.5f, 3});
    renderer->SetSubmitTriangles(1);
    Picture parts = Draw();
    EXPECT_TRUE(renderer->Stats().shadowMapDrawn);
    EXPECT_GT(renderer->Stats().ownShadowOnly, 0) << "some meshes go out before the shadow map is drawn";
    EXPECT_EQ(renderer->Stats().flushes, renderer->Stats().drawCalls - renderer->Stats().shadowDraws)
        << "after every mesh draw (looking down, there is no sky to draw)";
    EXPECT_GE(renderer->Stats().flushes, 4);
    EXPECT_EQ(parts.rgba, whole.rgba);
}

TEST_F(FrameCostTest, AFloorReachingPastTheShadowMapIsLitThereFromTheFirstFrame) {
    // Shadows reach 8 units; the floor runs on for 100. Past the map's box its lookups read the
    // map's empty edge, which must say "lit" already in the first frame (a fresh map's memory
    // says "shadow"), so the far floor is the colour it has with shadows off.
    Mesh box = render_test::MakeMesh(PrimitiveShape::BOX);
    Material white = Flat(Color(0.9f, 0.9f, 0.9f), Shading::LIT);
    Camera* cam = AddCamera({0, 2, -2}, {0, 0, 12});
    cam->fogEnd = cam->fogStart;  // no fog
    SceneObject* sun = scene->CreateObject("Sun");
    sun->GetTransform().SetEulerAngles({50, 20, 0});
    light = sun->AddComponent<Light>();
    light->shadowDistance = 8;
    MeshRenderer* floor = AddMesh("Floor", box, &white, {0, -0.5f, 50});
    floor->GetTransform().SetLocalScale({12, 1, 110});
    floor->castShadows = false;
    AddMesh("Prop", box, &white, {0, 0.5f, 2});
    Picture shadowed = Draw();
    ASSERT_TRUE(renderer->Stats().shadowMapDrawn);
    renderer->SetShadowsEnabled(false);
    Picture plain = Draw();
    for (Vector3 far : {Vector3(0, 0, 20), Vector3(-3, 0, 30), Vector3(3, 0, 60)}) {
        const Color a = At(shadowed, *cam, far), b = At(plain, *cam, far);
        EXPECT_NEAR(a.r, b.r, 1.5f / 255.f) << far.x << " " << far.z;
        EXPECT_NEAR(a.g, b.g, 1.5f / 255.f) << far.x << " " << far.z;
    }
}

TEST_F(FrameCostTest, AReceiverInAnotherCastersShadowKeepsTheMapLookup) {
    Mesh box = render_test::MakeMesh(PrimitiveShape::BOX);
    Mesh pillar = render_test::MakeMesh(PrimitiveShape::BOX, {0.6f, 4, 0.6f});
    Material white = Flat(Color(0.9f, 0.9f, 0.9f), Shading::LIT);
    Camera* cam = TopDown();
    AddMesh("Box", box, &white, {0, 0.5f, 0});
    Picture alone = Draw();
    EXPECT_EQ(renderer->Stats().ownShadowOnly, 1);
    // Towards the sun from the box: its shadow falls over the box's top.
    AddMesh("Pillar", pillar, &white, {0, 2, -1.2f});
    Picture shaded = Draw();
    EXPECT_EQ(renderer->Stats().ownShadowOnly, 0);
    EXPECT_LT(Brightness(At(shaded, *cam, {0, 1, 0.2f})), Brightness(At(alone, *cam, {0, 1, 0.2f})) - 0.1f);
}

TEST_F(FrameCostTest, AFloorSharingTheBoxMeshOfThePropsIsDrawnApartAndLastYetTheyStillStandOnIt) {
    // The floor fills the view, so it goes out after the props (which then hide its pixels before
    // they are shaded) in a draw of its own, though it is the same box mesh. The picture must not
    // depend on the order the scene lists them in.
    Mesh box = render_test::MakeMesh(PrimitiveShape::BOX);
    Material grey = Flat(Color(0.5f, 0.5f, 0.5f)), red = Flat(Color(1, 0, 0));
    for (bool floorFirst : {true, false}) {
        SCOPED_TRACE(floorFirst ? "floor listed first" : "floor listed last");
        renderer.reset();
        scene = std::make_unique<Scene>();
        renderer = std::make_unique<Renderer>(*scene, *device);
        Camera* cam = TopDown();
        light->shadows = false;
        auto floor = [&] { AddMesh("Floor", box, &grey, {0, -0.5f, 0})->GetTransform().SetLocalScale({30, 1, 30}); };
        if (floorFirst) floor();
        AddMesh("Near", box, &red, {-2, 0.5f, 0});
        AddMesh("Far", box, &red, {2, 0.5f, 3});
        if (!floorFirst) floor();
        Picture p = Draw();
        EXPECT_TRUE(render_test::IsReddish(At(p, *cam, {-2, 1, 0})));
        EXPECT_TRUE(render_test::IsReddish(At(p, *cam, {2, 1, 3})));
        EXPECT_NEAR(At(p, *cam, {0, 0, 0}).r, 0.5f, 0.05f) << "the floor between them";
    }
}

TEST_F(FrameCostTest, StillCastersStayInTheCachedMapWhileMovingOnesAreRedrawnOverIt) {
    Mesh plane = render_test::MakeMesh(PrimitiveShape::PLANE, {20, 1, 20});
    Mesh tall = render_test::MakeMesh(PrimitiveShape::BOX, {1, 3, 1});
    Material white = Flat(Color(0.9f, 0.9f, 0.9f), Shading::LIT);
    Camera* cam = TopDown();
    AddMesh("Ground", plane, &white, {0, 0, 0});
    AddMesh("Still", tall, &white, {-3, 1.5f, 0});
    MeshRenderer* mover = AddMesh("Mover", tall, &white, {1.5f, 1.5f, -3});
    for (int i = 0; i <= Renderer::SETTLE_FRAMES; ++i) Draw();
    Picture settled = Draw();
    EXPECT_FALSE(renderer->Stats().shadowMapDrawn) << "everything kept still: both maps hold";
    const float lit = Brightness(At(settled, *cam, {0, 0, 3}));
    // Each pillar's shadow falls 1.4 towards +z of its foot.
    auto shadowedAt = [&](const Picture& p, Vector3 at) { return Brightness(At(p, *cam, at)) < lit - 0.1f; };
    EXPECT_TRUE(shadowedAt(settled, {-3, 0, 1.4f}));
    EXPECT_TRUE(shadowedAt(settled, {1.5f, 0, -1.6f}));

    Picture moved;
    for (int k = 1; k <= 3; ++k) {
        mover->GetTransform().SetPosition({1.5f + 0.5f * static_cast<float>(k), 1.5f, -3});
        moved = Draw();
        EXPECT_TRUE(renderer->Stats().shadowMapDrawn) << "move " << k;
        EXPECT_EQ(renderer->Stats().stillShadowsDrawn, k == 1) << "only the first move takes the mover out of the cache";
        if (k > 1) {
            EXPECT_EQ(renderer->Stats().shadowDraws, 1) << "only the mover is drawn";
        }
    }
    EXPECT_TRUE(shadowedAt(moved, {-3, 0, 1.4f})) << "the cached shadow stays";
    EXPECT_TRUE(shadowedAt(moved, {3, 0, -1.6f})) << "the mover's shadow follows it";
    EXPECT_FALSE(shadowedAt(moved, {1.5f, 0, -1.6f})) << "and leaves its old place";

    // Resting again, the mover rejoins the cache once; then nothing is drawn.
    int stillRedraws = 0;
    for (int i = 0; i <= Renderer::SETTLE_FRAMES; ++i) {
        Draw();
        stillRedraws += renderer->Stats().stillShadowsDrawn;
    }
    EXPECT_EQ(stillRedraws, 1);
    Picture rested = Draw();
    EXPECT_FALSE(renderer->Stats().shadowMapDrawn);
    EXPECT_EQ(rested.rgba, moved.rgba);

    // The map's box is kept while the view stays inside it: a camera that creeps along does not
    // redraw the still casters; one that jumps away does.
    cam->GetTransform().SetPosition({0.2f, 10, 0.2f});
    Picture crept = Draw();
    EXPECT_FALSE(renderer->Stats().shadowMapDrawn);
    EXPECT_TRUE(shadowedAt(crept, {-3, 0, 1.4f}));
    cam->GetTransform().SetPosition({0, 10, 6});
    Draw();
    EXPECT_TRUE(renderer->Stats().stillShadowsDrawn);
}

TEST_F(FrameCostTest, FogGrowsWithTheDistanceInFront) {
    Mesh box = render_test::MakeMesh(PrimitiveShape::BOX, {40, 40, 1});
    Material red = Flat(Color(1, 0, 0));
    Camera* cam = AddCamera({0, 0, 0}, {0, 0, 1});
    cam->clearMode = ClearMode::SOLID_COLOR;
    cam->backgroundColor = Color(0, 0, 1);  // fog takes the background colour
    cam->fogStart = 10.f;
    cam->fogEnd = 20.f;
    struct Case {
        float faceAt;  // distance of the box's front face
        float fog;     // expected share of the fog colour
    };
    const Case cases[] = {{5.f, 0.f}, {10.f, 0.f}, {14.f, 0.4f}, {18.f, 0.8f}, {30.f, 1.f}};
    MeshRenderer* wall = AddMesh("Wall", box, &red, {0, 0, 0});
    for (const Case& c : cases) {
        wall->GetTransform().SetPosition({0, 0, c.faceAt + 0.5f});
        Color centre = Draw().Centre();
        EXPECT_NEAR(centre.r, 1.f - c.fog, 0.04f) << "at " << c.faceAt;
        EXPECT_NEAR(centre.b, c.fog, 0.04f) << "at " << c.faceAt;
    }
    // One long floor from near the camera to past the fog's end: each of its pixels fogs by
    // its own distance.
    SceneObject::Destroy(&wall->GetSceneObject());
    scene->FlushDestroyed();
    Mesh plane = render_test::MakeMesh(PrimitiveShape::PLANE, {10, 1, 40});
    AddMesh("Floor", plane, &red, {0, 0, 20});
    cam->GetTransform().SetPosition({0, 2, 0});
    cam->GetTransform().LookAt({0, 0, 12});
    Picture p = Draw();
    for (float z : {6.f, 14.f, 17.f, 30.f}) {
        const Vector3 point(0, 0, z);
        const float depth = glm::dot(point - cam->GetTransform().Position(), cam->GetTransform().Forward());
        const float fog = std::clamp((depth - 10.f) / 10.f, 0.f, 1.f);
        Vector3 s = cam->WorldToScreenPoint(point);
        Color c = p.At(static_cast<int>(s.x), p.height - 1 - static_cast<int>(s.y));
        EXPECT_NEAR(c.b, fog, 0.06f) << "floor at z = " << z;
    }
}

TEST_F(FrameCostTest, SkyFadesFromTheHorizonColourUpToTheTopColour) {
    Camera* cam = AddCamera({0, 0, 0}, {0, 0, 1});  // level: the horizon is the middle row
    cam->skyHorizonColor = Color(1, 0, 0);
    cam->skyTopColor = Color(0, 0, 1);
    // The gradient runs over the first 0.3 of the sine of the elevation, eased at both ends.
    struct Case {
        float sine;  // of the elevation of the row looked at
        float top;   // expected share of the top colour
    };
    const Case cases[] = {{-0.3f, 0.f}, {0.f, 0.f}, {0.15f, 0.5f}, {0.3f, 1.f}, {0.45f, 1.f}};
    Picture p = Draw();
    // The upper half of the sky's rows, and the one that touches the horizon from below.
    EXPECT_GE(renderer->Stats().skyRows, shaders::SKY_ROWS / 2);
    EXPECT_LE(renderer->Stats().skyRows, shaders::SKY_ROWS / 2 + 1);
    const float tanHalf = std::tan(cam->fieldOfView * 0.5f * math::DEG2RAD);
    for (const Case& c : cases) {
        const float tanElevation = c.sine / std::sqrt(1.f - c.sine * c.sine);
        const int row = static_cast<int>(std::lround(H * 0.5f * (1.f - tanElevation / tanHalf)));
        Color sky = p.At(W / 2, std::clamp(row, 0, H - 1));
        EXPECT_NEAR(sky.b, c.top, 0.06f) << "sine " << c.sine;
        EXPECT_NEAR(sky.r, 1.f - c.top, 0.06f) << "sine " << c.sine;
    }
}

TEST_F(FrameCostTest, EverySkyPixelHasTheGradientOfItsOwnViewRay) {
    // Looking up and to the side, then tilted sideways: the colour depends on both coordinates,
    // which a coarse per-corner gradient would show as facets, and the slanted horizon runs
    // through rows of the sky's cells that are partly above it and partly below.
    Camera* cam = AddCamera({0, 0, 0}, {0.5f, 0.25f, 1});
    cam->skyHorizonColor = Color(1, 0.5f, 0);
    cam->skyTopColor = Color(0, 0.2f, 1);
    // Tilted, the elevation changes across the grid's few columns too, and its interpolation
    // strays a little further (still far below what an eye sees).
    struct View {
        Vector3 euler;
        float tolerance;  // in 1/255
    };
    const View views[] = {{cam->GetTransform().EulerAngles(), 3.f}, {{-5, 20, 35}, 4.f}};
    for (const View& view : views) {
        SCOPED_TRACE(view.euler.z);
        cam->GetTransform().SetEulerAngles(view.euler);
        Picture p = Draw();
        EXPECT_GT(renderer->Stats().skyRows, 0);
        EXPECT_LT(renderer->Stats().skyRows, shaders::SKY_ROWS) << "rows wholly below the horizon are left to the clear";
        float worst = 0.f;
        for (int y = 0; y < H; y += 7)
            for (int x = 0; x < W; x += 5) {
                const Ray ray = cam->ScreenPointToRay({static_cast<float>(x) + 0.5f, static_cast<float>(H - 1 - y) + 0.5f, 0});
                const Vector3 d = math::Normalized(ray.direction);
                const float t = std::clamp(d.y / 0.3f, 0.f, 1.f), e = t * t * (3.f - 2.f * t);
                const Color want(1.f - e, 0.5f - 0.3f * e, e);
                const Color got = p.At(x, y);
                worst = std::max({worst, std::fabs(got.r - want.r), std::fabs(got.g - want.g), std::fabs(got.b - want.b)});
            }
        EXPECT_LT(worst, view.tolerance / 255.f) << "largest colour error over the sky";
    }
}

TEST_F(FrameCostTest, LookingDownNoSkyIsDrawnAndTheHorizonColourFillsThePicture) {
    Camera* cam = AddCamera({0, 5, 0}, {0, 0, 0.01f});
    cam->skyHorizonColor = Color(1, 0.5f, 0);
    cam->skyTopColor = Color(0, 0.2f, 1);
    Picture p = Draw();
    EXPECT_EQ(renderer->Stats().skyRows, 0);
    EXPECT_EQ(renderer->Stats().drawCalls, 0);
    for (int y = 0; y < H; y += 9)
        for (int x = 0; x < W; x += 9) {
            const Color c = p.At(x, y);
            ASSERT_NEAR(c.r, 1.f, 1.f / 255.f);
            ASSERT_NEAR(c.g, 0.5f, 1.f / 255.f);
            ASSERT_NEAR(c.b, 0.f, 1.f / 255.f);
        }
}


TEST_F(FrameCostTest, AStillViewPutsBackItsMeshesUntilSomethingThatShapesThemChanges) {
    // A lit floor, a pillar casting its shadow on it, a see-through pane and a line over them.
    // Each change must be drawn in the frame it happens, as a renderer that keeps nothing draws
    // it; once the view is still again the copy comes back, the same picture.
    Mesh plane = render_test::MakeMesh(PrimitiveShape::PLANE, {20, 1, 20});
    Mesh tall = render_test::MakeMesh(PrimitiveShape::BOX, {1, 3, 1});
    Mesh pane = render_test::MakeMesh(PrimitiveShape::BOX, {2, 0.2f, 2});
    Material white = Flat(Color(0.9f, 0.9f, 0.9f), Shading::LIT), glass = Flat(Color(0.2f, 0.5f, 1, 0.5f), Shading::LIT);
    Camera* cam = TopDown();
    MeshRenderer* floor = AddMesh("Floor", plane, &white, {0, 0, 0});
    MeshRenderer* pillar = AddMesh("Pillar", tall, &white, {0, 1.5f, 0});
    MeshRenderer* glassPane = AddMesh("Pane", pane, &glass, {-2, 1, 2});
    auto* line = scene->CreateObject("Line")->AddComponent<LineRenderer>();
    line->width = 0.3f;
    line->color = Color(1, 0, 0);
    auto placeLine = [&](float z) {
        const Vector3 points[2] = {{-4, 2, z}, {4, 2, z}};
        line->SetPositions(points);
    };
    placeLine(-3);
    auto fresh = [&] {
        Renderer other(*scene, *device);
        Picture p;
        EXPECT_TRUE(other.Render());
        EXPECT_TRUE(other.ReadPixels(p.rgba, p.width, p.height));
        return p;
    };
    // Still again, the view keeps its meshes in the next frame and puts them back from then on,
    // but for a frame whose shadow map is redrawn (a caster that kept still joins the cached map).
    auto settle = [&](const Picture& drawn) {
        Draw();
        EXPECT_FALSE(renderer->Stats().pictureReused) << "the first still frame draws and keeps";
        Picture reused;
        for (int frame = 0; frame <= Renderer::SETTLE_FRAMES && !renderer->Stats().pictureReused; ++frame)
            reused = Draw();
        EXPECT_TRUE(renderer->Stats().pictureReused);
        EXPECT_EQ(reused.rgba, drawn.rgba);
    };
    settle(Draw());
    EXPECT_EQ(Draw().rgba, fresh().rgba);

    // The line moves every frame over the kept meshes: it is drawn where it is now, in front
    // of the floor and behind nothing.
    for (float z : {-2.f, -1.f, 3.f}) {
        placeLine(z);
        Picture p = Draw();
        EXPECT_TRUE(renderer->Stats().pictureReused) << "z = " << z;
        EXPECT_EQ(p.rgba, fresh().rgba) << "z = " << z;
        EXPECT_TRUE(render_test::IsReddish(At(p, *cam, {0, 2, z}))) << "z = " << z;
    }

    struct Change {
        const char* what;
        std::function<void()> apply;
    };
    // Some of them redraw the shadow map too; the first few change nothing in it.
    const Change changes[] = {
        {"the pane (which casts nothing) moved", [&] { glassPane->GetTransform().SetPosition({-2, 1, 1}); }},
        {"the sun's colour changed", [&] { light->color = Color(1, 0.6f, 0.4f); }},
        {"the camera crept along", [&] { cam->GetTransform().SetPosition({0.2f, 10, 0.2f}); }},
        {"the pillar moved", [&] { pillar->GetTransform().SetPosition({1, 1.5f, 0}); }},
        {"the pane's material turned red", [&] { glass.color = Color(1, 0.2f, 0.2f, 0.5f); }},
        {"the floor was tinted", [&] { floor->tint = Color(0.5f, 1, 0.5f, 1); }},
        {"the pillar's mesh was rebuilt wider",
         [&] {
             tall.primitives[0].scale = {2, 3, 1};
             std::string error;
             tall.Build(error);
         }},
        {"the pillar was switched off", [&] { pillar->SetEnabled(false); }},
        {"the sun turned", [&] { light->GetTransform().SetEulerAngles({45, 30, 0}); }},
        {"the camera moved to see the sky",
         [&] {
             cam->GetTransform().SetPosition({0, 4, -8});
             cam->GetTransform().LookAt({0, 0, 4});
         }},
        {"the background changed",
         [&] {
             cam->clearMode = ClearMode::SOLID_COLOR;
             cam->backgroundColor = Color(0.1f, 0.6f, 0.2f);
         }},
    };
    for (const Change& c : changes) {
        SCOPED_TRACE(c.what);
        const Picture before = Draw();
        c.apply();
        Picture changed = Draw();
        EXPECT_FALSE(renderer->Stats().pictureReused);
        EXPECT_NE(changed.rgba, before.rgba);
        EXPECT_EQ(changed.rgba, fresh().rgba);
        settle(changed);
    }
}

TEST_F(FrameCostTest, AMultisampledStillViewIsPutBackAsItWasDrawn) {
    // The copy takes the picture's samples: put back, the resolved picture is the one drawn, and
    // a line moved over it lands where a renderer that keeps nothing draws it.
    std::string error;
    ASSERT_TRUE(Restart(4, error)) << error;
    Mesh box = render_test::MakeMesh(PrimitiveShape::BOX);
    Material red = Flat(Color(1, 0, 0));
    Camera* cam = TopDown();
    AddMesh("Box", box, &red, {0, 0.5f, 0});
    auto* line = scene->CreateObject("Line")->AddComponent<LineRenderer>();
    line->width = 0.2f;
    line->color = Color(0.2f, 0.3f, 1);
    const Vector3 across[2] = {{-4, 2, -2}, {4, 2, 2}};
    line->SetPositions(across);
    const Picture first = Draw();
    Picture again;
    for (int frame = 0; frame < 3; ++frame) again = Draw();
    EXPECT_TRUE(renderer->Stats().pictureReused);
    EXPECT_EQ(again.rgba, first.rgba);
    EXPECT_TRUE(render_test::IsReddish(At(first, *cam, {0.3f, 1, -0.3f})));

    const Vector3 back[2] = {{-4, 2, 2}, {4, 2, -2}};
    line->SetPositions(back);
    Picture moved = Draw();
    EXPECT_TRUE(renderer->Stats().pictureReused);
    Renderer other(*scene, *device);
    Picture fresh;
    ASSERT_TRUE(other.Render());
    ASSERT_TRUE(other.ReadPixels(fresh.rgba, fresh.width, fresh.height));
    EXPECT_EQ(moved.rgba, fresh.rgba);
}
