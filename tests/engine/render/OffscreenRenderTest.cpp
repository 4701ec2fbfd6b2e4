// Pictures drawn off-screen and checked pixel by pixel.
#include "RenderFixture.h"

#include <cstdio>
#include <filesystem>

#include "engine/core/Log.h"
#include "engine/render/LineRenderer.h"
#include "engine/render/ParticleSystem.h"
#include "engine/render/TextMesh.h"
#include "support/TempFolder.h"

using namespace engine;
using render_test::Flat;
using render_test::OffscreenTest;
using render_test::Picture;

// Small scenes are rendered off-screen and judged by the colour of chosen pixels. Each test adds a
// camera and objects through the fixture, calls Draw for a Picture, and often changes something
// and draws again to compare. Materials are handed over by pointer, so a later change to one shows
// in the next picture. Picture rows count down from the top while projected screen points count up
// from the bottom, so every world-to-pixel lookup flips y. Colour limits are loose or relative,
// which leaves room for lighting and rounding.
TEST_F(OffscreenTest, RedBoxInTheCentreAndSkyAround) {
    Mesh box = render_test::MakeMesh(PrimitiveShape::BOX);
    Material red = Flat(Color(0.9f, 0.1f, 0.1f), Shading::LIT);
    AddCamera({0, 2, -5}, {0, 0, 0});
    scene->CreateObject("Sun")->AddComponent<Light>();
    AddMesh("Box", box, &red, {0, 0, 0});
    Picture p = Draw();
    EXPECT_TRUE(render_test::IsReddish(p.Centre())) << p.Centre().r << "," << p.Centre().g << "," << p.Centre().b;
    // Sky in the top corners, lighter towards the horizon than at the top.
    Color top = p.At(2, 2);
    EXPECT_TRUE(render_test::IsBluish(top)) << top.r << "," << top.g << "," << top.b;
    EXPECT_TRUE(render_test::IsBluish(p.At(W - 3, 2)));
    EXPECT_EQ(p.At(2, 2).a, 1.f);
}

TEST_F(OffscreenTest, OneSidedPlaneShowsOnlyFromItsFront) {
    // Guards the winding convention: a plane facing up is seen from above, culled from below.
    Mesh plane = render_test::MakeMesh(PrimitiveShape::PLANE, {4, 1, 4});
    Material red = Flat(Color(1, 0, 0));
    AddMesh("Plane", plane, &red, {0, 0, 0});
    // The small z offset keeps the view from being exactly vertical, where a look-at direction and
    // an upward axis would line up.
    Camera* cam = AddCamera({0, 3, -0.5f}, {0, 0, 0});
    cam->clearMode = ClearMode::SOLID_COLOR;
    // Blue, so that a culled plane leaves a centre pixel that cannot be taken for red.
    cam->backgroundColor = Color(0, 0, 1);
    EXPECT_TRUE(render_test::IsReddish(Draw().Centre()));
    cam->GetTransform().SetPosition({0, -3, -0.5f});
    // Moving the camera does not turn it, so it has to be aimed at the plane again from below.
    cam->GetTransform().LookAt({0, 0, 0});
    Color below = Draw().Centre();
    EXPECT_FALSE(render_test::IsReddish(below));
    red.doubleSided = true;
    EXPECT_TRUE(render_test::IsReddish(Draw().Centre())) << "double-sided materials draw back faces";
}

TEST_F(OffscreenTest, RightOfTheCameraIsRightInThePicture) {
    Mesh box = render_test::MakeMesh(PrimitiveShape::BOX, Vector3(0.6f));
    Material red = Flat(Color(1, 0, 0)), green = Flat(Color(0, 1, 0));
    Camera* cam = AddCamera({0, 0, -6}, {0, 0, 0});
    AddMesh("Red", box, &red, {1.2f, 0, 0});
    AddMesh("Green", box, &green, {-1.2f, 0, 0});
    Picture p = Draw();
    Vector3 s = cam->WorldToScreenPoint({1.2f, 0, 0});
    // Screen points have y growing upwards and picture rows grow downwards, hence height - 1 - y.
    int x = static_cast<int>(s.x), y = p.height - 1 - static_cast<int>(s.y);
    EXPECT_GT(x, W / 2);
    EXPECT_TRUE(render_test::IsReddish(p.At(x, y))) << "projection and picture agree";
    // The boxes stand at equal distances either side of the view axis, so the green one is found
    // in the mirrored column.
    Color left = p.At(W - 1 - x, y);
    EXPECT_GT(left.g, 0.8f);
    EXPECT_LT(left.r, 0.2f);
}

TEST_F(OffscreenTest, PaintingSwapsTheSharedMaterialOfEveryUser) {
    Mesh box = render_test::MakeMesh(PrimitiveShape::BOX);
    Material red = Flat(Color(1, 0, 0)), green = Flat(Color(0, 1, 0));
    AddCamera({0, 0, -4}, {0, 0, 0});
    MeshRenderer* r = AddMesh("Box", box, &red, {0, 0, 0});
    EXPECT_TRUE(render_test::IsReddish(Draw().Centre()));
    r->SetSharedMaterial(&green);
    EXPECT_EQ(r->SharedMaterial(), &green);
    EXPECT_GT(Draw().Centre().g, 0.8f);
    green.color = Color(0, 0, 1);  // changing the shared material changes its users
    EXPECT_GT(Draw().Centre().b, 0.8f);
    // From here the renderer draws with a material of its own: painting it changes this box, while
    // `green` keeps the blue it was given above.
    Material* own = r->InstanceMaterial();
    EXPECT_NE(own, &green);
    own->color = Color(1, 0, 0);
    EXPECT_TRUE(render_test::IsReddish(Draw().Centre()));
    EXPECT_EQ(green.color, Color(0, 0, 1)) << "an instance leaves the shared material alone";
}

TEST_F(OffscreenTest, BoxCastsASoftenedShadowOnTheGround) {
    Mesh plane = render_test::MakeMesh(PrimitiveShape::PLANE, {20, 1, 20});
    Mesh box = render_test::MakeMesh(PrimitiveShape::BOX, {1, 3, 1});
    Material white = Flat(Color(0.9f, 0.9f, 0.9f), Shading::LIT);
    Camera* cam = AddCamera({0, 12, -0.01f}, {0, 0, 0});  // straight down
    SceneObject* sun = scene->CreateObject("Sun");
    sun->GetTransform().SetEulerAngles({60, 0, 0});       // shines down and towards +z
    Light* light = sun->AddComponent<Light>();
    AddMesh("Ground", plane, &white, {0, 0, 0});
    AddMesh("Pillar", box, &white, {0, 1.5f, 0});
    // Finds the pixel under a world point and averages its channels. It reads the camera at the
    // time of the call, so the camera must not move between drawing and measuring, and the point
    // must be in view.
    auto brightness = [&](const Picture& p, Vector3 world) {
        Vector3 s = cam->WorldToScreenPoint(world);
        Color c = p.At(static_cast<int>(s.x), p.height - 1 - static_cast<int>(s.y));
        return (c.r + c.g + c.b) / 3.f;
    };
    Picture p = Draw();
    // The shadow runs from the pillar's back (z = 0.5) to z = 0.5 + 3 / tan 60 = 2.23.
    float shadowed = brightness(p, {0, 0, 1.4f});  // behind the pillar, away from the sun
    // A ground point on the sunward side serves as reference, so the checks compare brightness
    // within one picture and need no absolute level.
    float lit = brightness(p, {0, 0, -2.5f});
    EXPECT_LT(shadowed, lit - 0.1f) << "shadow " << shadowed << " lit " << lit;
    EXPECT_GT(shadowed, 0.3f) << "shadows are soft and bright, never black";
    EXPECT_GT(brightness(p, {0, 0, 3.f}), lit - 0.02f) << "past its tip the ground is lit again";
    // The pillar is 1 wide and the light has no sideways tilt, so its shadow covers about x = -0.5
    // to 0.5 and x = 1.5 is well clear of it.
    EXPECT_GT(brightness(p, {1.5f, 0, 1.4f}), lit - 0.02f) << "beside the shadow too";
    // The control: with shadows off the same two points must match, which shows that the earlier
    // difference came from the shadow and not from the shading.
    light->shadows = false;
    Picture q = Draw();
    EXPECT_NEAR(brightness(q, {0, 0, 1.4f}), brightness(q, {0, 0, -2.5f}), 0.03f);
}

TEST_F(OffscreenTest, BlendedMaterialShowsWhatIsBehind) {
    Mesh box = render_test::MakeMesh(PrimitiveShape::BOX);
    Material red = Flat(Color(1, 0, 0)), glass = Flat(Color(0, 0, 1, 0.5f));
    Camera* cam = AddCamera({0, 0, -5}, {0, 0, 0});
    cam->clearMode = ClearMode::SOLID_COLOR;
    cam->backgroundColor = Color(0, 0, 0);
    AddMesh("Back", box, &red, {0, 0, 1});
    AddMesh("Front", box, &glass, {0, 0, -1});
    Color c = Draw().Centre();
    // Half of the blue front over the red back gives 0.5 red and 0.5 blue. Against the black
    // background, red would be 0 if the box behind were missing.
    EXPECT_NEAR(c.r, 0.5f, 0.05f);
    EXPECT_NEAR(c.b, 0.5f, 0.05f);
}

TEST_F(OffscreenTest, ParticlesLinesAndTextPutPixelsWhereTheyStand) {
    Camera* cam = AddCamera({0, 0, -5}, {0, 0, 0});
    cam->clearMode = ClearMode::SOLID_COLOR;
    cam->backgroundColor = Color(0, 0, 0);
    // Counts the pixels whose channels add up to more than 0.3; x1 and y1 are exclusive. It relies
    // on the black background, since a sky would count as lit.
    auto lit = [](const Picture& p, int x0, int y0, int x1, int y1) {
        int count = 0;
        for (int y = y0; y < y1; ++y)
            for (int x = x0; x < x1; ++x) count += p.At(x, y).r + p.At(x, y).g + p.At(x, y).b > 0.3f;
        return count;
    };
    SceneObject* fx = scene->CreateObject("Fx");
    fx->GetTransform().SetPosition({0, 1.2f, 0});
    auto* ps = fx->AddComponent<ParticleSystem>();
    // A new system is already playing with its defaults, so it is stopped and emptied before the
    // test sets its own values.
    ps->Stop(true);
    // Without speed, and with a radius of 0, the particles stay at the object's position, where
    // the test looks for them.
    ps->main.startSpeed = {0.f, 0.f};
    ps->main.startSize = {0.5f, 0.5f};
    ps->shape.radius = 0.f;
    ps->Emit(5);
    SceneObject* lineObject = scene->CreateObject("Line");
    auto* line = lineObject->AddComponent<LineRenderer>();
    const Vector3 points[2] = {{-2, -1.2f, 0}, {2, -1.2f, 0}};
    line->SetPositions(points);
    line->width = 0.2f;
    Picture p = Draw();
    EXPECT_GT(lit(p, W / 2 - 4, 0, W / 2 + 4, H / 2 - 10), 10) << "particles above the centre";
    Vector3 s = cam->WorldToScreenPoint({0, -1.2f, 0});
    int ly = p.height - 1 - static_cast<int>(s.y);
    EXPECT_GT(lit(p, 10, ly - 1, W - 10, ly + 2), W / 2) << "the line spans the picture";
    // Particles at y = 1.2 and the line at y = -1.2 leave this middle band empty; lit pixels here
    // would mean that something is misplaced or too large.
    EXPECT_EQ(lit(p, 0, H / 2 - 6, W, H / 2 + 6), 0) << "nothing in between";

    SceneObject::Destroy(fx);
    SceneObject::Destroy(lineObject);
    // Destroy alone does not remove the objects at once. Without this flush the text picture could
    // still contain the particles and the line.
    scene->FlushDestroyed();
    auto* text = scene->CreateObject("Label")->AddComponent<TextMesh>();
    text->text = "WIN";
    text->characterSize = 1.f;
    Picture t = Draw();
    int textPixels = lit(t, 0, 0, W, H);
    EXPECT_GT(textPixels, 100);
    EXPECT_EQ(renderer->Stats().sprites, 3) << "one quad per glyph";

    LogCapture log;
    // Changing the path on a label that has already drawn must take effect: nothing is drawn,
    // neither with the earlier font nor with a substitute.
    text->fontPath = "/nonexistent/font.ttf";
    Picture none = Draw();
    EXPECT_EQ(lit(none, 0, 0, W, H), 0);
    EXPECT_TRUE(log.Contains(LogLevel::ERROR, "/nonexistent/font.ttf"));
    // A second frame with the same bad path, so that an error repeated on each draw would show up
    // in the count.
    Draw();
    EXPECT_EQ(log.Count(LogLevel::ERROR, "font"), 1) << "a missing font is reported once";
}

TEST_F(OffscreenTest, AParticleIsASoftDiscFullInTheMiddleFadingToNothingAtItsRim) {
    Camera* cam = AddCamera({0, 0, -5}, {0, 0, 0});
    cam->clearMode = ClearMode::SOLID_COLOR;
    cam->backgroundColor = Color(0, 0, 0);
    auto* ps = scene->CreateObject("Fx")->AddComponent<ParticleSystem>();
    ps->Stop(true);
    ps->main.startSpeed = {0.f, 0.f};
    ps->main.startSize = {3.f, 3.f};
    ps->main.startColor.color = Color(1, 1, 1, 1);
    ps->shape.radius = 0.f;
    // A single particle, because several blended on top of each other would brighten the rim and
    // hide the fade.
    ps->Emit(1);
    Picture p = Draw();
    // The size is a diameter: 3 units across puts the rim 1.5 from the centre, and projecting both
    // points gives the radius in pixels.
    const Vector3 centre = cam->WorldToScreenPoint({0, 0, 0}), edge = cam->WorldToScreenPoint({1.5f, 0, 0});
    const float radius = std::fabs(edge.x - centre.x);
    ASSERT_GT(radius, 20.f);
    // Coverage along the disc's radius: full out to 0.65 of it, then easing down to none at it.
    struct Sample {
        float along;  // fraction of the radius from the centre
        float low, high;
    };
    // 0.825 lies halfway between 0.65 and 1, so about half coverage is expected there; 0.6 is
    // still inside the full part and 1.05 just past the rim.
    const Sample samples[] = {{0.f, 0.97f, 1.f}, {0.6f, 0.97f, 1.f}, {0.825f, 0.35f, 0.65f}, {1.05f, 0.f, 0.02f}};
    for (const Sample& s : samples) {
        const int x = static_cast<int>(centre.x + s.along * radius);
        const float v = p.At(x, p.height - 1 - static_cast<int>(centre.y)).g;
        EXPECT_GE(v, s.low) << s.along;
        EXPECT_LE(v, s.high) << s.along;
    }
    // 0.8 of the radius along both axes is about 1.13 radii from the centre, yet still within the
    // square that carries the disc.
    const int corner = static_cast<int>(0.8f * radius);  // the quad's corner lies outside the disc
    EXPECT_LT(p.At(static_cast<int>(centre.x) + corner, p.height - 1 - static_cast<int>(centre.y) + corner).g, 0.02f);
}

TEST_F(OffscreenTest, TubeAndVerletRopeDrawFromTheirPoints) {
    Camera* cam = AddCamera({0, 0, -5}, {0, 0, 0});
    cam->clearMode = ClearMode::SOLID_COLOR;
    cam->backgroundColor = Color(0, 0, 0);
    Material green = Flat(Color(0, 1, 0));
    auto* tube = scene->CreateObject("Tube")->AddComponent<TubeRenderer>();
    tube->SetSharedMaterial(&green);
    const Vector3 path[3] = {{-2, 1, 0}, {0, 1.2f, 0}, {2, 1, 0}};
    tube->SetPath(path, 0.15f);
    auto* rope = scene->CreateObject("Rope")->AddComponent<VerletRopeRenderer>();
    rope->InstanceMaterial()->color = Color(1, 0, 0);
    rope->InstanceMaterial()->shading = Shading::UNLIT;
    std::vector<Vector4> nodes;
    // 21 nodes spaced 0.2 apart, from x = -2 to x = 2.
    for (int i = 0; i <= 20; ++i) nodes.push_back({-2.f + 0.2f * static_cast<float>(i), -1.f, 0.f, 1.f});
    rope->SetPoints(nodes);
    rope->SetWidth(0.3f);
    Picture p = Draw();
    // Captures the picture by reference, so after `p` is drawn again the same lambda reads the new
    // one.
    auto at = [&](Vector3 world) {
        Vector3 s = cam->WorldToScreenPoint(world);
        return p.At(static_cast<int>(s.x), p.height - 1 - static_cast<int>(s.y));
    };
    EXPECT_GT(at({0, 1.15f, 0}).g, 0.8f);
    // A step of 0.07 does not divide the node spacing of 0.2, so the samples fall between nodes as
    // well as close to them.
    for (float x = -1.5f; x <= 1.5f; x += 0.07f)
        EXPECT_TRUE(render_test::IsReddish(at({x, -1.f, 0}))) << "the rope is whole, no gap at x = " << x;
    EXPECT_LT(at({0, 0, 0}).r + at({0, 0, 0}).g, 0.1f);
    // The rope follows its points: move them and the picture follows.
    for (Vector4& n : nodes) n.y = 0.f;
    rope->SetPoints(nodes);
    p = Draw();
    EXPECT_TRUE(render_test::IsReddish(at({0.5f, 0.f, 0})));
    // The old place must be empty too, or a rope drawn at both heights would pass.
    EXPECT_FALSE(render_test::IsReddish(at({0.5f, -1.f, 0})));
}

TEST_F(OffscreenTest, PngIsWrittenTopRowFirst) {
    Mesh plane = render_test::MakeMesh(PrimitiveShape::PLANE, {20, 1, 20});
    Material red = Flat(Color(1, 0, 0));
    // Camera and target share the height 2, so the view is level and the horizon crosses the
    // middle of the picture.
    AddCamera({0, 2, -6}, {0, 2, 0});  // ground below the middle, sky above
    AddMesh("Ground", plane, &red, {0, 0, 0});
    Picture p = Draw();
    EXPECT_TRUE(render_test::IsBluish(p.At(W / 2, 1)));
    EXPECT_TRUE(render_test::IsReddish(p.At(W / 2, H - 2)));
    // A folder of its own: two copies of these tests may run at once.
    const tr::test::TempFolder folder("tr-render-shot");
    const std::string path = (folder.path / "shot.png").string();
    ASSERT_TRUE(renderer->WritePng(path));
    EXPECT_GT(std::filesystem::file_size(path), 100u);
    std::filesystem::remove(path);
    LogCapture log;
    // A folder that does not exist makes the write fail: the call returns false and the log names
    // the path.
    EXPECT_FALSE(renderer->WritePng("/nonexistent-dir/shot.png"));
    EXPECT_TRUE(log.Contains(LogLevel::ERROR, "/nonexistent-dir/shot.png"));
}

TEST_F(OffscreenTest, RequestedScreenshotIsTakenByTheFrame) {
    AddCamera({0, 0, -5}, {0, 0, 0});
    const tr::test::TempFolder folder("tr-render-frame");
    const std::string path = (folder.path / "frame.png").string();
    renderer->RequestScreenshot(path);
    // The request waits for the next frame, which writes the file and clears the pending path, so
    // later frames do not write it again.
    scene->Frame(1.f / 60.f);
    EXPECT_TRUE(std::filesystem::exists(path));
    EXPECT_TRUE(renderer->PendingScreenshot().empty());
    std::filesystem::remove(path);
}
