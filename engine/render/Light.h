#pragma once
// The sun: a directional light shining along its transform's forward, with one soft shadow map
// (percentage-closer filtering) that covers the part of the world the camera sees, and the sky /
// ground ambient that keeps shadowed sides bright and readable.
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
    // Texels per side of the map, which is fitted over the visible course [Limit: 64..4096]. A
    // lookup blends 2x2 texels, so a coarse map gives soft edges (and costs less).
    int shadowResolution = 256;
    float shadowDistance = 40.f;   // shadows are drawn up to this far from the camera, world units
    float shadowSoftness = 0.f;    // 0: one lookup; above 0: four, spread over this many texels
    float shadowBias = 0.02f;      // depth bias against self-shadowing, world units along the light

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
