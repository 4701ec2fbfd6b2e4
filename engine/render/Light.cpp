/*
 * Keeps a process-wide list of enabled lights, from which FirstIn picks the one for a scene.
 * OnEnabled adds a light; OnDisabled and the destructor take it out, so the list's raw pointers do
 * not outlive their lights.
 */
#include "engine/render/Light.h"

#include <algorithm>
#include <vector>

#include "engine/core/Transform.h"

namespace engine {

namespace {
std::vector<Light*>& EnabledLights() {
    static std::vector<Light*> list;
    return list;
}
}  // namespace

// Copies settings only; the new light joins the list through its own OnEnabled.
Light::Light(const Light& other)
    : Component(other), color(other.color), intensity(other.intensity), ambientSkyColor(other.ambientSkyColor),
      ambientGroundColor(other.ambientGroundColor), shadows(other.shadows), shadowStrength(other.shadowStrength),
      shadowResolution(other.shadowResolution), shadowDistance(other.shadowDistance),
      shadowSoftness(other.shadowSoftness), shadowBias(other.shadowBias) {}

Light::~Light() { Unlist(); }

void Light::OnEnabled() {
    auto& list = EnabledLights();
    if (std::find(list.begin(), list.end(), this) == list.end()) list.push_back(this);
}
void Light::OnDisabled() { Unlist(); }
void Light::Unlist() {
    auto& list = EnabledLights();
    list.erase(std::remove(list.begin(), list.end(), this), list.end());
}

Light* Light::FirstIn(const Scene* scene) {
    // The order is that of enabling: a light switched off and on again goes to the back.
    for (Light* l : EnabledLights())
        if (l->GetScene() == scene && l->IsEnabledInScene()) return l;
    return nullptr;
}

Vector3 Light::Direction() const { return math::Normalized(GetTransform().Forward()); }

}  // namespace engine
