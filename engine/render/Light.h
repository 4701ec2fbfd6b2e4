#pragma once
// The sun: a directional light shining along its transform's forward, with one soft shadow map
// (percentage-closer filtering) that covers a square of the world around what the camera looks
// at, and the sky / ground ambient that keeps shadowed sides bright and readable.
#include "engine/core/Component.h"
#include "engine/core/Math.h"

namespace engine {

class Scene;

class Light : public Component {
public:
    Color color{1.f, 0.97f, 0.9f, 1.f};
    float intensity = 0.55f;
    Color ambientSkyColor{0.52f, 0.55f, 0.62f, 1.f};     // light from above on shadowed sides
    Color ambientGroundColor{0.36f, 0.34f, 0.34f, 1.f};  // light from below
    bool shadows = true;
    float shadowStrength = 0.55f;  // 0: no darkening, 1: only ambient light in shadow
    int shadowResolution = 1024;   // texels per side [Limit: 64..4096]
    float shadowDistance = 24.f;   // half the side of the shadowed square, world units
    float shadowSoftness = 1.5f;   // filter radius in texels
    float shadowBias = 0.0015f;    // depth bias against self-shadowing, in shadow-map depth

    template <class V> void Visit(V& v) {
        v("color", color);
        v("intensity", intensity);
        v("ambientSkyColor", ambientSkyColor);
        v("ambientGroundColor", ambientGroundColor);
        v("shadows", shadows);
        v("shadowStrength", shadowStrength);
        v("shadowResolution", shadowResolution);
        v("shadowDistance", shadowDistance);
        v("shadowSoftness", shadowSoftness);
        v("shadowBias", shadowBias);
    }

    Light() = default;
    Light(const Light& other);
    ~Light() override;

    /// The first enabled light of `scene`, or null (the renderer then uses a default sun).
    static Light* FirstIn(const Scene* scene);
    /// Unit direction the light travels in (world).
    Vector3 Direction() const;

protected:
    void OnEnabled() override;
    void OnDisabled() override;

private:
    void Unlist();
};

}  // namespace engine
