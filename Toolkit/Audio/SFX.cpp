/*
 * Builds and starts one sound object per Play call. Instanciate copies the custom template or has
 * a plain object made; Play then applies the clip and mixer group, names the object and starts its
 * source. The description stays unchanged, so it can be played repeatedly.
 */
#include "Toolkit/Audio/SFX.h"

#include "engine/core/Instantiate.h"
#include "engine/core/Log.h"
#include "engine/core/Scene.h"

namespace ORV::UvelToolkit {

SFXInstance* SFX::Play(engine::Transform* parent) const {
    if (!customPrefab && !clip) return nullptr;  // a destroyed one counts as unset
    SFXInstance* instance = Instanciate(parent);
    if (!instance) return nullptr;
    engine::AudioSource* source = instance->audioSource.Get();
    if (source) {
        // Both are set before the source is started; an unset one leaves the template's own value
        // in place.
        if (engine::AudioClip* c = clip.Get()) source->clip = c;
        if (engine::AudioMixerGroup* g = group.Get()) source->outputGroup = g;
    }
    // Read back from the source, so a template's own clip counts too: with `clip` empty and a
    // template clip named Boom, the object becomes "SFX_Boom".
    engine::AudioClip* played = source ? source->clip.Get() : nullptr;
    instance->GetSceneObject().SetName(played ? "SFX_" + played->Name() : std::string("SFX_noclip"));
    if (source) source->Play();
    return instance;
}

SFXInstance* SFX::Instanciate(engine::Transform* parent) const {
    SFXInstance* instance = nullptr;
    if (const SFXInstance* prefab = customPrefab.Get()) {
        engine::InstantiateParams p;
        p.parent = parent;  // the template's local placement, moved to the origin below
        instance = engine::Instantiate(*prefab, p);
    } else {
        instance = createDefaultInstance(parent);
    }
    // Only the position is reset; a template's local rotation and scale are left alone.
    if (instance) instance->GetTransform().SetLocalPosition(engine::Vector3(0.f));
    return instance;
}

SFXInstance* SFX::createDefaultInstance(engine::Transform* parent) {
    // A given parent decides the scene: if it is in none, the call fails rather than using the
    // current scene.
    engine::Scene* scene = parent ? parent->GetScene() : engine::Scene::Current();
    if (!scene) {
        engine::Log::Error("Cannot play a sound effect: there is no scene to put it in");
        return nullptr;
    }
    engine::SceneObject* o = scene->CreateObject("SFX", parent);
    auto* source = o->AddComponent<engine::AudioSource>();
    source->playOnCreate = true;
    auto* instance = o->AddComponent<SFXInstance>();
    instance->autoDestroyOnEnd = true;
    instance->audioSource = source;
    return instance;
}

}  // namespace ORV::UvelToolkit
