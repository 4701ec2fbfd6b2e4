/*
 * Plays an effect by running a pooled copy of its template. PlayInstance settles spawner and
 * parent, takes the copy, activates it and calls PlayInternal on it, which sets off the animator,
 * particles, sound and camera. The sound reference is therefore kept by the copy, not by the
 * template.
 */
#include "Toolkit/Audio/FX.h"

#include "Toolkit/Audio/FXCamAnimator.h"
#include "Toolkit/Pooling/PoolsManager.h"
#include "engine/render/Camera.h"

namespace ORV::UvelToolkit {

FX::FX(const FX& other)
    : engine::Component(other),
      animator(other.animator),
      particlesArray(other.particlesArray),
      particles(other.particles),
      soundFx(other.soundFx),
      cameraTrigger(other.cameraTrigger),
      defaultSpawningCont(other.defaultSpawningCont) {}

FX* FX::PlayNow() { return PlayInstance(nullptr, nullptr); }

FX* FX::PlayInstance(engine::Transform* spawnerObj, engine::Transform* otherParent) {
    // The spawner is settled first because the parent falls back to it. With neither given and no
    // default, both stay null and the copy is not moved below.
    if (!spawnerObj) spawnerObj = defaultSpawningCont.Get();
    if (!otherParent) otherParent = spawnerObj;
    FX* copy = Pooling::PoolsManager::InstantiatePrefab(this, otherParent, engine::Vector3(0.f),
                                                        engine::Quaternion(1.f, 0.f, 0.f, 0.f), false);
    if (!copy) return nullptr;
    copy->GetSceneObject().SetActive(true);
    copy->PlayInternal();
    // Set in world space, since the parent may be another object than the spawner. The sound was
    // created under the copy, so it moves along.
    if (otherParent && spawnerObj)
        copy->GetTransform().SetPositionAndRotation(spawnerObj->Position(), spawnerObj->Rotation());
    return copy;
}

FX* FX::TryPlayInstance(FX* fx, engine::Transform* spawnerObj, engine::Transform* otherParent) {
    return fx ? fx->PlayInstance(spawnerObj, otherParent) : nullptr;
}

void FX::PlayInternal() {
    if (engine::Animator* a = animator.Get()) a->SetTrigger(PLAY_TRIGGER);
    PlayParticles();
    // Null when soundFx has neither template nor clip, which also clears the reference to an
    // earlier sound.
    sfxInstance = soundFx.Play(&GetTransform());
    if (!cameraTrigger.empty()) {
        // Without a main camera, or an FXCamAnimator found from it, the trigger is dropped
        // silently.
        if (engine::Camera* cam = engine::Camera::Main())
            if (auto* camAnimator = cam->Find<FXCamAnimator>()) camAnimator->Trigger(cameraTrigger);
    }
}

void FX::PlayParticles() {
    if (engine::ParticleSystem* p = particles.Get()) p->Play();
    for (const auto& p : particlesArray)
        if (p) p->Play();
}

void FX::StopParticles() {
    if (engine::ParticleSystem* p = particles.Get()) p->Stop();
    for (const auto& p : particlesArray)
        if (p) p->Stop();
}

}  // namespace ORV::UvelToolkit
