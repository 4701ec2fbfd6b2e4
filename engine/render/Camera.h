#pragma once
// A perspective camera. It looks along its transform's forward (+z), with +x to the right of the
// picture and +y up. Screen points are in pixels from the bottom-left corner; viewport points
// run 0..1 across the picture; the z of both is the distance in front of the camera in world
// units. The renderer keeps the pixel size in step with the frame it draws.
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Math.h"

namespace engine {

class Scene;

enum class ClearMode {
    SKY,          // vertical gradient skyHorizonColor -> skyTopColor
    SOLID_COLOR,  // backgroundColor
};

class Camera : public Component {
public:
    float fieldOfView = 60.f;    // vertical, degrees
    float aspect = 0.f;          // width / height; 0 follows the pixel size
    float nearClipPlane = 0.3f;  // world units
    float farClipPlane = 500.f;  // world units
    ClearMode clearMode = ClearMode::SKY;
    Color backgroundColor{0.52f, 0.78f, 0.96f, 1.f};
    Color skyTopColor{0.33f, 0.62f, 0.95f, 1.f};
    Color skyHorizonColor{0.80f, 0.92f, 1.f, 1.f};
    float fogStart = 40.f;   // world units; objects fade into the horizon colour beyond
    float fogEnd = 160.f;    // fogEnd <= fogStart: no fog
    bool isMain = true;      // candidate for Main()

    template <class V> void Visit(V& v) {
        v("fieldOfView", fieldOfView);
        v("aspect", aspect);
        v("nearClipPlane", nearClipPlane);
        v("farClipPlane", farClipPlane);
        v("clearMode", clearMode);
        v("backgroundColor", backgroundColor);
        v("skyTopColor", skyTopColor);
        v("skyHorizonColor", skyHorizonColor);
        v("fogStart", fogStart);
        v("fogEnd", fogEnd);
        v("isMain", isMain);
    }

    Camera() = default;
    Camera(const Camera& other);
    ~Camera() override;

    /// The first enabled main camera of the current scene (earliest enabled first), or null.
    static Camera* Main();
    /// Same, in a given scene.
    static Camera* MainIn(const Scene* scene);

    void SetPixelSize(int width, int height);
    int PixelWidth() const { return pixelWidth; }
    int PixelHeight() const { return pixelHeight; }
    float Aspect() const;

    /// World -> camera space in GL's convention (looking down -z).
    Matrix4 ViewMatrix() const;
    Matrix4 ProjectionMatrix() const;
    Matrix4 ViewProjectionMatrix() const { return ProjectionMatrix() * ViewMatrix(); }

    Vector3 WorldToViewportPoint(const Vector3& world) const;
    Vector3 WorldToScreenPoint(const Vector3& world) const;
    Vector3 ViewportToWorldPoint(const Vector3& viewport) const;
    Vector3 ScreenToWorldPoint(const Vector3& screen) const;
    /// The ray from the camera through a point of the picture (z of the point is ignored).
    Ray ViewportPointToRay(const Vector3& viewport) const;
    Ray ScreenPointToRay(const Vector3& screen) const;

protected:
    void OnEnabled() override;
    void OnDisabled() override;

private:
    void Unlist();
    int pixelWidth = 540;
    int pixelHeight = 960;
};

}  // namespace engine
