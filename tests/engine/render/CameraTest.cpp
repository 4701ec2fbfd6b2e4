// Camera projections and the choice of the main camera.
#include <gtest/gtest.h>

#include "engine/core/Scene.h"
#include "engine/core/Transform.h"
#include "engine/render/Camera.h"

using namespace engine;

namespace {
// Projects known points through a camera, sends them back as rays, then follows which camera is
// the main one as cameras are hidden, disabled and destroyed. Cameras come from MakeCamera, which
// sets the position before LookAt because the direction to the target depends on it, and fixes the
// picture at 540 by 960 so that screen positions can be worked out by hand. The returned pointer
// must not be used once the scene or the camera's object is gone.
Camera* MakeCamera(Scene& scene, Vector3 position, Vector3 target, const char* name = "Camera") {
    SceneObject* o = scene.CreateObject(name);
    o->GetTransform().SetPosition(position);
    o->GetTransform().LookAt(target);
    Camera* c = o->AddComponent<Camera>();
    c->SetPixelSize(540, 960);
    return c;
}
}  // namespace

TEST(CameraProjection, PointsInFrontLandWhereTheyShould) {
    Scene scene;
    Camera* cam = MakeCamera(scene, {0, 0, -10}, {0, 0, 0});
    struct Case {
        Vector3 world;
        Vector3 viewport;  // expected (x, y, distance)
        const char* label;
    };
    // The field of view is left at its default, so 30 degrees is half of a vertical 60. At
    // distance 10 the top edge is 10 * 0.577 = 5.77 up and the right edge 5.77 * 0.5625 = 3.25
    // across.
    float tanHalf = std::tan(30.f * math::DEG2RAD);
    float aspect = 540.f / 960.f;
    const Case cases[] = {
        {{0, 0, 0}, {0.5f, 0.5f, 10.f}, "straight ahead"},
        {{0, 10.f * tanHalf, 0}, {0.5f, 1.f, 10.f}, "top edge"},
        {{10.f * tanHalf * aspect, 0, 0}, {1.f, 0.5f, 10.f}, "+x is the right edge"},
        {{-5.f * tanHalf * aspect, 0, -5}, {0.f, 0.5f, 5.f}, "left edge, nearer"},
    };
    for (const Case& c : cases) {
        Vector3 v = cam->WorldToViewportPoint(c.world);
        EXPECT_NEAR(v.x, c.viewport.x, 1e-4f) << c.label;
        EXPECT_NEAR(v.y, c.viewport.y, 1e-4f) << c.label;
        EXPECT_NEAR(v.z, c.viewport.z, 1e-4f) << c.label;
        Vector3 s = cam->WorldToScreenPoint(c.world);
        // Screen y counts upwards like viewport y, so the top edge lands at 960, not 0.
        EXPECT_NEAR(s.x, c.viewport.x * 540.f, 1e-2f) << c.label;
        EXPECT_NEAR(s.y, c.viewport.y * 960.f, 1e-2f) << c.label;
    }
    // Behind the camera: negative distance.
    EXPECT_LT(cam->WorldToViewportPoint({0, 0, -20}).z, 0.f);
}

TEST(CameraProjection, ScreenRaysGoBackThroughTheProjectedPoint) {
    Scene scene;
    Camera* cam = MakeCamera(scene, {3, 8, -6}, {0, 0, 4});
    cam->fieldOfView = 50.f;
    const Vector3 points[] = {{0, 0, 4}, {2, 0, 7}, {-3, 1, 1}, {4, 0.5f, 10}};
    for (const Vector3& p : points) {
        Vector3 screen = cam->WorldToScreenPoint(p);
        Ray r = cam->ScreenPointToRay(screen);
        EXPECT_NEAR(glm::length(r.direction), 1.f, 1e-5f);
        Vector3 toPoint = p - r.origin;
        // The direction has unit length, so this dot product is the distance to the point on the
        // ray nearest to p.
        float along = glm::dot(toPoint, r.direction);
        EXPECT_GT(along, 0.f);
        EXPECT_LT(glm::length(r.GetPoint(along) - p), 1e-3f) << p.x << "," << p.y << "," << p.z;
        // screen.z still carries the distance from the projection; without it any point on the ray
        // would fit.
        Vector3 back = cam->ScreenToWorldPoint(screen);
        EXPECT_LT(glm::length(back - p), 1e-3f);
    }
}

TEST(CameraMain, FirstEnabledMainCameraOfTheScene) {
    Scene scene;
    EXPECT_EQ(Camera::Main(), nullptr);
    Camera* ui = MakeCamera(scene, {0, 0, 0}, {0, 0, 1}, "Ui");
    // Made first but not marked as main, so the choice must pass over it to A.
    ui->isMain = false;
    Camera* a = MakeCamera(scene, {0, 0, 0}, {0, 0, 1}, "A");
    Camera* b = MakeCamera(scene, {0, 0, 0}, {0, 0, 1}, "B");
    EXPECT_EQ(Camera::Main(), a);
    a->GetSceneObject().SetActive(false);
    EXPECT_EQ(Camera::Main(), b);
    b->SetEnabled(false);
    EXPECT_EQ(Camera::Main(), nullptr);
    a->GetSceneObject().SetActive(true);
    EXPECT_EQ(Camera::Main(), a);
    SceneObject::Destroy(&a->GetSceneObject());
    // A goes with this flush and B is still disabled, so no candidate remains.
    scene.FlushDestroyed();
    EXPECT_EQ(Camera::Main(), nullptr);
    {
        Scene other;  // a newer scene is the current one; its cameras are its own
        EXPECT_EQ(Camera::Main(), nullptr);
        Camera* c = MakeCamera(other, {0, 0, 0}, {0, 0, 1});
        EXPECT_EQ(Camera::Main(), c);
        b->SetEnabled(true);
        EXPECT_EQ(Camera::MainIn(&scene), b);
    }
}
