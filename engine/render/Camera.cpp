/*
 * Converts between world space and the picture a camera draws, and finds a scene's main camera.
 * Enabling a camera puts it in one list shared by all scenes, disabling or destroying it takes it
 * out, and MainIn searches that list. World points pass through the view and projection matrices
 * to viewport coordinates; the way back builds a ray from the transform and field of view instead
 * of inverting those matrices. The screen versions rescale by the pixel size, which also sets the
 * aspect when none is given.
 */
#include "engine/render/Camera.h"

#include <algorithm>

#include "engine/core/Scene.h"
#include "engine/core/Transform.h"

namespace engine {

namespace {
std::vector<Camera*>& EnabledCameras() {
    static std::vector<Camera*> list;
    return list;
}
// Camera space (x right, y up, z forward) to GL eye space (looking down -z).
const Matrix4 FLIP_Z = glm::scale(Matrix4(1.f), Vector3(1.f, 1.f, -1.f));
}  // namespace

// The copy does not join the list of enabled cameras; its own OnEnabled does that.
Camera::Camera(const Camera& other)
    : Component(other), fieldOfView(other.fieldOfView), aspect(other.aspect), nearClipPlane(other.nearClipPlane),
      farClipPlane(other.farClipPlane), clearMode(other.clearMode), backgroundColor(other.backgroundColor),
      skyTopColor(other.skyTopColor), skyHorizonColor(other.skyHorizonColor), fogStart(other.fogStart),
      fogEnd(other.fogEnd), isMain(other.isMain), pixelWidth(other.pixelWidth), pixelHeight(other.pixelHeight) {}

Camera::~Camera() { Unlist(); }

void Camera::OnEnabled() {
    auto& list = EnabledCameras();
    if (std::find(list.begin(), list.end(), this) == list.end()) list.push_back(this);
}
void Camera::OnDisabled() { Unlist(); }
void Camera::Unlist() {
    auto& list = EnabledCameras();
    list.erase(std::remove(list.begin(), list.end(), this), list.end());
}

Camera* Camera::Main() { return MainIn(Scene::Current()); }

Camera* Camera::MainIn(const Scene* scene) {
    for (Camera* c : EnabledCameras())
        if (c->isMain && c->GetScene() == scene && c->IsEnabledInScene()) return c;
    return nullptr;
}

// At least one pixel each way, so Aspect and the screen conversions never divide by zero.
void Camera::SetPixelSize(int width, int height) {
    pixelWidth = std::max(1, width);
    pixelHeight = std::max(1, height);
}

float Camera::Aspect() const {
    return aspect > 0.f ? aspect : static_cast<float>(pixelWidth) / static_cast<float>(pixelHeight);
}

Matrix4 Camera::ViewMatrix() const {
    const Transform& t = GetTransform();
    // The transform's own scale is left out, so scaling the camera's object does not stretch the
    // picture.
    Matrix4 placement = glm::translate(Matrix4(1.f), t.Position()) * glm::toMat4(t.Rotation());
    return FLIP_Z * glm::inverse(placement);
}

Matrix4 Camera::ProjectionMatrix() const {
    float nearPlane = std::max(1e-4f, nearClipPlane);
    // Keeps far beyond near, as equal planes divide by zero in the projection: near 0.3 with far
    // 0.1 gives far 0.3003.
    float farPlane = std::max(nearPlane * 1.001f, farClipPlane);
    return glm::perspective(fieldOfView * math::DEG2RAD, Aspect(), nearPlane, farPlane);
}

Vector3 Camera::WorldToViewportPoint(const Vector3& world) const {
    Vector4 clip = ProjectionMatrix() * ViewMatrix() * Vector4(world, 1.f);
    // w of a perspective projection is the distance in front of the camera.
    float w = clip.w;
    if (std::fabs(w) < 1e-7f) w = w < 0.f ? -1e-7f : 1e-7f;
    // Behind the camera w is negative and x and y come out mirrored; the returned z keeps that
    // sign, so callers can tell.
    return {clip.x / w * 0.5f + 0.5f, clip.y / w * 0.5f + 0.5f, clip.w};
}

Vector3 Camera::WorldToScreenPoint(const Vector3& world) const {
    Vector3 v = WorldToViewportPoint(world);
    return {v.x * static_cast<float>(pixelWidth), v.y * static_cast<float>(pixelHeight), v.z};
}

Vector3 Camera::ViewportToWorldPoint(const Vector3& viewport) const {
    Ray r = ViewportPointToRay(viewport);
    // The ray's direction has unit length; scale so the point sits `z` in front (along forward).
    float along = glm::dot(r.direction, GetTransform().Forward());
    // z is a depth, not a length along the ray: with `along` 0.8 and z 8 the point lies 10 units
    // down the ray.
    return r.origin + r.direction * (along > 1e-6f ? viewport.z / along : viewport.z);
}

Vector3 Camera::ScreenToWorldPoint(const Vector3& screen) const {
    return ViewportToWorldPoint({screen.x / static_cast<float>(pixelWidth), screen.y / static_cast<float>(pixelHeight),
                                 screen.z});
}

Ray Camera::ViewportPointToRay(const Vector3& viewport) const {
    const Transform& t = GetTransform();
    float tanHalf = std::tan(fieldOfView * 0.5f * math::DEG2RAD);
    // A point on the plane one unit ahead: at 60 degrees tanHalf is 0.577, so with aspect 0.5625
    // the right edge (x = 1) is at 0.325.
    Vector3 local((viewport.x * 2.f - 1.f) * tanHalf * Aspect(), (viewport.y * 2.f - 1.f) * tanHalf, 1.f);
    Ray r;
    r.origin = t.Position();
    r.direction = math::Normalized(t.Rotation() * local);
    return r;
}

Ray Camera::ScreenPointToRay(const Vector3& screen) const {
    return ViewportPointToRay({screen.x / static_cast<float>(pixelWidth), screen.y / static_cast<float>(pixelHeight), 0.f});
}

}  // namespace engine
